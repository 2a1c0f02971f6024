// Mail as a page sends it: a mailto: link for the player's mail app, or a
// JSON POST to the configured relay. No password may take part in either.
#include "platform/mail/clients/browser_mail.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <vector>

namespace platform {
namespace {

// Sender and recipient are the same address here; a test that cares about either one overwrites
// it.
MailMessage Review(std::string body) {
    MailMessage m;
    m.from = m.to = "feedback@example.com";
    m.subject = "Review 3 stars";
    m.body = std::move(body);
    return m;
}

// A bare \n and a \r\n must both come out as one %0D%0A, so an existing \r is not doubled. Spaces
// have to be %20, since a + in a mailto link stands for itself, and Ä becomes its two UTF-8 bytes,
// C3 84.
TEST(BrowserMail, MailtoLinkCarriesSubjectAndBodyIntact) {
    // Characters that would end the body or start a new field early.
    EXPECT_EQ(MailtoUrl(Review("Nice & shiny?\nLine two = 100%\r\nÄ")),
              "mailto:feedback@example.com?subject=Review%203%20stars"
              "&body=Nice%20%26%20shiny%3F%0D%0ALine%20two%20%3D%20100%25%0D%0A%C3%84");
    EXPECT_EQ(MailtoUrl(Review("")), "mailto:feedback@example.com?subject=Review%203%20stars&body=");
}

TEST(BrowserMail, RelayBodyIsJsonWithSubjectAndBodyOnly) {
    MailMessage m = Review("quote \" backslash \\ and\nnewline, ü");
    // With a sender unlike the recipient, and the whole object compared below, either address
    // turning up as an extra key fails the test.
    m.from = "someone@example.com";
    auto j = nlohmann::json::parse(RelayRequestBody(m));
    EXPECT_EQ(j, (nlohmann::json{{"subject", "Review 3 stars"}, {"body", m.body}}));
    // Bytes that are not UTF-8 are replaced, not a reason to lose the review.
    auto broken = nlohmann::json::parse(RelayRequestBody(Review("ok \xff end")));
    // The lone byte FF becomes U+FFFD, which is EF BF BD in UTF-8, and the text on both sides
    // stays.
    EXPECT_EQ(broken["body"], "ok \xEF\xBF\xBD end");
}

TEST(BrowserMail, OnlyHttpsRelaysOrLoopback) {
    struct Case { const char* url; bool ok; };
    // Plain http is accepted for loopback hosts only, and the host must match as a whole:
    // 127.0.0.1.example.com merely begins like one. An https address still needs a host, and one
    // without spaces.
    const Case cases[] = {
        {"https://relay.example.com/review", true}, {"https://relay.example.com", true},
        {"http://127.0.0.1:8080/review", true},     {"http://localhost/review", true},
        {"http://[::1]:9/x", true},                 {"http://relay.example.com/review", false},
        {"http://127.0.0.1.example.com/", false},   {"http://localhost.example.com/", false},
        {"ftp://relay.example.com/", false},        {"https://", false},
        {"https:///path", false},                   {"https://a b", false},
        {"", false},                                {"javascript:alert(1)", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsAcceptableRelayUrl(c.url), c.ok) << c.url;
}

// Takes the place of the browser: the client's two callbacks append to these lists, so a test can
// see which route was used. Both callbacks capture this, so a Recorder must stay in place and
// outlive the clients it makes.
struct Recorder {
    std::vector<std::string> opened;
    std::vector<std::pair<std::string, std::string>> posted;
    BrowserMailClient Client(std::string relay) {
        return BrowserMailClient(
            std::move(relay), [this](const std::string& u) { opened.push_back(u); },
            [this](const std::string& u, const std::string& b) { posted.emplace_back(u, b); });
    }
};

TEST(BrowserMail, RelayWhenSetElseTheMailApp) {
    SmtpAccount account;
    // A marker to search for in whatever leaves by either route.
    account.password = "never-used";
    {
        Recorder r;
        r.Client("https://relay.example.com/review").SendAsync(Review("hi"), account);
        // The list is read straight after SendAsync, so the callback must have run by the time it
        // returns.
        ASSERT_EQ(r.posted.size(), 1u);
        EXPECT_TRUE(r.opened.empty());
        EXPECT_EQ(r.posted[0].first, "https://relay.example.com/review");
        EXPECT_EQ(r.posted[0].second.find("never-used"), std::string::npos);
    }
    {
        Recorder r;
        r.Client("").SendAsync(Review("hi"), account);
        ASSERT_EQ(r.opened.size(), 1u);
        EXPECT_TRUE(r.posted.empty());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(r.opened[0].rfind("mailto:feedback@example.com?", 0), 0u);
        EXPECT_EQ(r.opened[0].find("never-used"), std::string::npos);
    }
}

TEST(BrowserMail, UnusableSettingsThrowAndSendNothing) {
    // One Recorder serves all three attempts, so the empty lists at the end prove that none of
    // them sent anything before throwing.
    Recorder r;
    EXPECT_THROW(r.Client("http://relay.example.com/review").SendAsync(Review("hi"), {}), std::runtime_error);
    MailMessage noAddress = Review("hi");
    noAddress.to.clear();
    EXPECT_THROW(r.Client("").SendAsync(noAddress, {}), std::runtime_error);
    MailMessage injected = Review("hi");
    // The ? would end the address early and let the rest add a bcc field to the link, so such a
    // recipient is refused.
    injected.to = "a@example.com?bcc=b@example.com";
    EXPECT_THROW(r.Client("").SendAsync(injected, {}), std::runtime_error);
    EXPECT_TRUE(r.opened.empty());
    EXPECT_TRUE(r.posted.empty());
}

}  // namespace
}  // namespace platform
