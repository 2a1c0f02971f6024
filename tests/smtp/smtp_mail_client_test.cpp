// The SMTP mail client against a real aiosmtpd server on loopback: delivery of
// a review byte for byte, the refusals (password, certificate, no STARTTLS),
// a prompt stop while the server stalls, and the checks that keep settings and
// player text from becoming SMTP commands or headers.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

#include "platform/smtp/smtp_mail_client.h"
#include "smtp_rig.h"
#include "support/test_pki.h"
#include "support/threaded_log_capture.h"

namespace {

using namespace std::chrono_literals;
using platform::MailMessage;
using platform::SmtpAccount;
using platform::SmtpMailClient;
using smtptest::TestServer;
using testing_support::TestPki;
using LogCapture = testing_support::ThreadedLogCapture;

// One address serves as login name, sender and recipient, so the checks on mail_from and rcpt_tos
// compare against the same constant.
constexpr const char* kAddress = "feedback@example.test";
// ExpectPasswordNeverLogged searches the log for this exact text, so it has to stay something that
// no ordinary log line could contain.
constexpr const char* kPassword = "pw-7Hq2-secret";

// The certificates are made once for the whole suite, while each test starts its own server and
// log capture. The usual order is server, log, client, then a wait for a log line, and only after
// that a look at what the server stored.
class SmtpMailClientTest : public testing::Test {
protected:
    // The folder has to exist before Make is given its path, and it stays alive until the suite
    // ends because the servers are started with files from it.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<testing_support::TempDir>("glintora-smtp");
        pki_ = TestPki::Make(folder_->Path());
    }
    static void TearDownTestSuite() { folder_.reset(); }

    // trustedCert: a certificate issued by the test CA, else one nobody issued.
    static TestServer Server(const char* mode, bool trustedCert = true) {
        // Certificate and key are switched together, since a TLS server cannot use a certificate
        // with the key of another pair.
        return TestServer(mode, trustedCert ? pki_.serverCert : pki_.otherCert,
                          trustedCert ? pki_.serverKey : pki_.otherKey, kAddress, kPassword);
    }

    // An account that the matching server accepts; tests then spoil single fields of it. The
    // limits of 3, 8 and 3 seconds are below the 10 s or more for which the tests using them
    // unchanged wait, so a stuck send shows up as a logged error and not as a bare wait that ran
    // out.
    static SmtpAccount AccountFor(const TestServer& server) {
        SmtpAccount account;
        account.host = "127.0.0.1";
        account.port = server.Port();
        account.user = kAddress;
        account.password = kPassword;
        // Makes the client trust the test CA. Clearing this field is how one of the refusal cases
        // gets a certificate error from an otherwise good server.
        account.caFile = pki_.ca.string();
        account.connectTimeoutSeconds = 3;
        account.transferTimeoutSeconds = 8;
        account.serverResponseTimeoutSeconds = 3;
        return account;
    }

    static MailMessage Review(std::string subject, std::string body = "") {
        return MailMessage{kAddress, kAddress, std::move(subject), std::move(body)};
    }

    // Call it once the client is destroyed, so that lines logged while it shuts down are searched
    // too. An empty log passes, which is why the callers first wait for a line to appear.
    static void ExpectPasswordNeverLogged(LogCapture& log) {
        for (const std::string& line : log.Lines()) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    }

    static inline std::unique_ptr<testing_support::TempDir> folder_;
    static inline TestPki pki_;
};

// Compared as a whole list, so an extra, missing, repeated or reordered header fails the test.
// This is what would catch a Bcc or X-Injected line that made it into the headers.
const std::vector<std::string> kHeaderNames = {"Date", "From", "To", "Subject", "Message-ID",
                                               "MIME-Version", "Content-Type", "Content-Transfer-Encoding"};

TEST_F(SmtpMailClientTest, AReviewArrivesIntactOverTlsToExactlyOneRecipient) {
    TestServer server = Server("tls");
    LogCapture log;
    const std::string longLine(1200, 'x');  // longer than an SMTP line may be
    // Each line is a trap. A lone dot ends an SMTP message unless it is escaped, a line with two
    // leading dots loses one if the escaping is done on one side only, some mail software alters a
    // line starting with "From ", and the breaks mix LF, CRLF and a lone CR. The last dot has no
    // line break after it.
    const std::string body =
        "Отличная игра — très bien ★ 日本語 😀\n"
        ".\n"
        "..x\n"
        "From the start it was fun\n"
        "inline:\r\nBcc: x@y\r\nX-Injected: yes\n"
        "lone CR:\rafter\n" +
        longLine + "\n.";
    // Every kind of line break arrives as one CRLF: LF and a lone CR are each turned into it, and
    // a CRLF already there is not doubled. No break is added after the final dot.
    const std::string expected =
        "Отличная игра — très bien ★ 日本語 😀\r\n"
        ".\r\n"
        "..x\r\n"
        "From the start it was fun\r\n"
        "inline:\r\nBcc: x@y\r\nX-Injected: yes\r\n"
        "lone CR:\r\nafter\r\n" +
        longLine + "\r\n.";
    {
        // The inner scope ends the client before the results are read. The wait for "Mail sent"
        // has to come first, because destroying the client stops a send that is still under way.
        SmtpMailClient client;
        client.SendAsync(Review("Review 3 stars", body), AccountFor(server));
        ASSERT_TRUE(log.WaitFor("Mail sent", 1, 10s)) << testing::PrintToString(log.Lines());
    }
    const auto stored = server.Stored();
    ASSERT_EQ(stored.size(), 1u);
    const auto& mail = stored[0];
    // The record holds the decoded text: the 1200 x's are compared here in one piece, though no
    // line on the wire was longer than 78.
    EXPECT_EQ(mail["body"], expected);
    EXPECT_EQ(mail["subject"], "Review 3 stars");
    EXPECT_EQ(mail["header_names"], kHeaderNames);
    EXPECT_EQ(mail["content_type"], "text/plain");
    EXPECT_EQ(mail["charset"], "utf-8");
    EXPECT_EQ(mail["mail_from"], kAddress);
    // A list with a single entry, so the Bcc text in the body did not turn into a second
    // recipient.
    EXPECT_EQ(mail["rcpt_tos"], std::vector<std::string>{kAddress});
    EXPECT_TRUE(mail["tls"]);
    EXPECT_FALSE(mail["bare_eol"]);
    EXPECT_LE(mail["longest_line"], 78);  // the 1200-byte line went as base64
    ExpectPasswordNeverLogged(log);
}

TEST_F(SmtpMailClientTest, SubjectsCannotAddHeadersAndArriveAsWritten) {
    struct Case {
        // The body defaults to a short text; only the last case replaces it, with an empty string,
        // to send a review with neither subject nor body.
        std::string subject, arrives;
        std::string body = "body";
    };
    const std::string longUnicode = "Отзыв: 3 ★ — très bien, ça marche 日本語テキスト 😀 and then some more words";
    // CR, LF and tab each become one space, so "stars\r\nBcc" arrives with two spaces and
    // "stars\nReply-To" with one. Each of the two invalid bytes becomes its own replacement
    // character. A subject that already looks like an encoded word has to arrive as those literal
    // characters and not decoded to other text.
    const std::vector<Case> cases = {
        {"Review 3 stars\r\nBcc: x@y\r\nX-Injected: yes", "Review 3 stars  Bcc: x@y  X-Injected: yes"},
        {"Review 1 stars\nReply-To: a@b\tc", "Review 1 stars Reply-To: a@b c"},
        {longUnicode, longUnicode},
        {"=?UTF-8?B?SGk=?= looks encoded", "=?UTF-8?B?SGk=?= looks encoded"},
        {"broken \xff\xfe UTF-8", "broken \uFFFD\uFFFD UTF-8"},
        {"", "", ""},  // an empty review is sent too
    };
    TestServer server = Server("tls");
    LogCapture log;
    {
        SmtpMailClient client;  // one client, messages queued one after another
        // The messages are stored in the order they were queued, which lets the loop below pair
        // stored[i] with cases[i].
        for (const Case& c : cases) client.SendAsync(Review(c.subject, c.body), AccountFor(server));
        // Waits for as many "Mail sent" lines as there are cases. Leaving the scope after the
        // first one would stop the messages still in the queue.
        ASSERT_TRUE(log.WaitFor("Mail sent", cases.size(), 15s)) << testing::PrintToString(log.Lines());
    }
    // A line break from a subject inside a log line would let player text pass for a separate log
    // entry.
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    const auto stored = server.Stored();
    // Has to be an ASSERT, because the loop below indexes stored by the number of cases.
    ASSERT_EQ(stored.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].subject);
        EXPECT_EQ(stored[i]["subject"], cases[i].arrives);
        EXPECT_EQ(stored[i]["header_names"], kHeaderNames);
        EXPECT_EQ(stored[i]["body"], cases[i].body);
        EXPECT_FALSE(stored[i]["bare_eol"]);
        EXPECT_LE(stored[i]["longest_line"], 78);  // long subjects are folded
    }
}

// Each case has one thing wrong and gets a fresh server, log and client, so the single error line
// can only come from that case.
TEST_F(SmtpMailClientTest, RefusedSendsDeliverNothingAndLogAnError) {
    struct Case {
        const char* name;
        const char* mode;
        // trustedCert picks what the server presents and useTestCa what the client trusts. Either
        // one being false ends in the same certificate error, once because the issuer is unknown
        // and once because the client was never told of the test CA.
        bool trustedCert;
        bool useTestCa;
        std::string password;
        const char* reason;  // part of libcurl's message
    };
    const std::vector<Case> cases = {
        {"wrong password", "tls", true, true, "not-the-password", "Login denied"},
        {"certificate from an unknown issuer", "tls", false, true, kPassword, "SSL certificate problem"},
        {"test CA not in the system store", "tls", true, false, kPassword, "SSL certificate problem"},
        {"server without STARTTLS", "notls", true, true, kPassword, "STARTTLS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestServer server = Server(c.mode, c.trustedCert);
        LogCapture log;
        SmtpAccount account = AccountFor(server);
        account.password = c.password;
        // Without a CA file the client is left with the system's certificate store, which does not
        // hold the test CA.
        if (!c.useTestCa) account.caFile.clear();
        {
            SmtpMailClient client;
            client.SendAsync(Review("Review 2 stars", "text"), account);
            ASSERT_TRUE(log.WaitFor("Error ", 1, 10s)) << testing::PrintToString(log.Lines());
        }
        const auto lines = log.Lines();
        // Exactly one line: a refused send is reported once, and no "Mail sent" follows it.
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
        // rfind with position 0 tests for a prefix: it can only match at the very start of the
        // line.
        EXPECT_EQ(lines[0].rfind("Error sending mail: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        EXPECT_TRUE(server.Stored().empty());
        // The server's output is searched for its mark of a login made without encryption. This
        // matters most in the "notls" case, where the client has to give up before it sends the
        // password.
        for (const std::string& said : server.Lines()) {
            EXPECT_EQ(said.find("clear"), std::string::npos) << "credentials went out in clear text: " << said;
        }
        ExpectPasswordNeverLogged(log);
    }
}

// With a user name and password set, a server that offers no login after
// STARTTLS never gets the review, and the log says plainly why.
TEST_F(SmtpMailClientTest, NoLoginOfferedMeansNoMailAndSaysSo) {
    const struct {
        const char* mode;
        // Compared in full and not as a fragment, so a change to either message in the client has
        // to be repeated here. In the first mode the client reports the mail as not sent, in the
        // second it reports the server's own 554 reply to RCPT.
        const char* reason;
    } cases[] = {
        {"noauth", "not sent: the server offered no login after STARTTLS, though a user name and password are set"},
        {"noauth554", "the server offered no login after STARTTLS, so none was made, and it refused the mail: "
                      "RCPT failed: 554"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TestServer server = Server(c.mode);
        LogCapture log;
        {
            SmtpMailClient client;
            client.SendAsync(Review("Review 2 stars", "text"), AccountFor(server));
            ASSERT_TRUE(log.WaitFor("Error ", 1, 10s)) << testing::PrintToString(log.Lines());
        }
        const auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
        EXPECT_EQ(lines[0], std::string("Error sending mail: ") + c.reason) << lines[0];
        EXPECT_TRUE(server.Stored().empty()) << "the review went to a server that took no login";
        ExpectPasswordNeverLogged(log);
    }
}

TEST_F(SmtpMailClientTest, DestroyingTheClientStopsAStalledSendAtOnce) {
    struct Case {
        const char* mode;
        // Waiting for this line makes sure the worker is really held up inside the send.
        // Destroying the client earlier could find the first message not yet begun, and the log
        // would read differently.
        const char* serverSays;  // the point where the server stops answering
    };
    for (const Case c : {Case{"silent", "CONNECTED"}, Case{"stall", "STALL"}}) {
        SCOPED_TRACE(c.mode);
        TestServer server = Server(c.mode);
        LogCapture log;
        SmtpAccount account = AccountFor(server);
        // The real timeouts: without the abort the worker would wait 15 s or more.
        account.connectTimeoutSeconds = 15;
        account.transferTimeoutSeconds = 60;
        account.serverResponseTimeoutSeconds = 20;
        auto client = std::make_unique<SmtpMailClient>();
        // The first message occupies the worker and the second waits behind it, so closing has to
        // deal with both a running and a queued send.
        client->SendAsync(Review("Review 1 stars", "stuck"), account);
        client->SendAsync(Review("Review 2 stars", "queued behind it"), account);
        ASSERT_TRUE(server.WaitForLine(c.serverSays, 5s));

        // A watchdog, not a stopwatch: the abort has to win by far against
        // the 15 s and more that a timeout would take.
        auto closing = std::async(std::launch::async, [&client] { client.reset(); });
        ASSERT_EQ(closing.wait_for(5s), std::future_status::ready) << "still closing after 5 s";
        EXPECT_TRUE(server.Stored().empty());
        // Ended by the abort, not by a timeout or the server: the send under
        // way says it was stopped and the one behind it that it never began.
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Error sending mail: stopped, the game was closing",
                                                         "Error sending mail: not sent, the game was closing"}));
    }
}

TEST_F(SmtpMailClientTest, AServerThatStopsAnsweringIsGivenUpWithinTheTimeouts) {
    // Left alone (no shutdown), the worker must still come free: libcurl's own
    // reply wait would otherwise hold it for minutes and every later review
    // would queue behind it.
    for (const char* mode : {"silent", "stall"}) {
        SCOPED_TRACE(mode);
        TestServer server = Server(mode);
        LogCapture log;
        SmtpAccount account = AccountFor(server);
        // With limits of 1, 2 and 1 seconds the send has to fail well inside the 6 s wait below.
        account.connectTimeoutSeconds = 1;
        account.transferTimeoutSeconds = 2;
        account.serverResponseTimeoutSeconds = 1;
        // Kept alive through the wait, so the error can only come from a timeout and not from
        // closing. Declared after the server and the log, it is also destroyed before them.
        SmtpMailClient client;
        client.SendAsync(Review("Review 1 stars", "stuck"), account);
        // An EXPECT, so that the second mode is still tried when the first one fails.
        EXPECT_TRUE(log.WaitFor("Error sending mail: ", 1, 6s)) << testing::PrintToString(log.Lines());
        EXPECT_TRUE(server.Stored().empty());
    }
}

TEST_F(SmtpMailClientTest, SendAsyncThrowsWhenTheSendCannotBegin) {
    struct Case {
        const char* name;
        // Damages one field of a message and account that are otherwise valid, so the exception is
        // owed to that field alone.
        std::function<void(MailMessage&, SmtpAccount&)> spoil;
    };
    // The sender with CR/LF closes the angle bracket and would go on with commands of its own. The
    // NUL case passes the length 16, which is 14 characters of address, the NUL and the "b";
    // without the length the string would end at the NUL and be a valid address.
    const std::vector<Case> cases = {
        {"no host", [](MailMessage&, SmtpAccount& a) { a.host.clear(); }},
        {"host that rewrites the URL", [](MailMessage&, SmtpAccount& a) { a.host = "mail.example.test/x?y"; }},
        {"host with a user part", [](MailMessage&, SmtpAccount& a) { a.host = "evil@mail.example.test"; }},
        {"port out of range", [](MailMessage&, SmtpAccount& a) { a.port = 0; }},
        {"no user", [](MailMessage&, SmtpAccount& a) { a.user.clear(); }},
        {"CR/LF in the user", [](MailMessage&, SmtpAccount& a) { a.user = "a@b.test\r\nQUIT"; }},
        {"no password", [](MailMessage&, SmtpAccount& a) { a.password.clear(); }},
        {"no sender", [](MailMessage& m, SmtpAccount&) { m.from.clear(); }},
        {"no recipient", [](MailMessage& m, SmtpAccount&) { m.to.clear(); }},
        {"CR/LF in the sender",
         [](MailMessage& m, SmtpAccount&) { m.from = "feedback@example.test>\r\nRSET\r\nMAIL FROM:<z@z.test"; }},
        {"LF in the recipient", [](MailMessage& m, SmtpAccount&) { m.to = "feedback@example.test\nRCPT TO:<z@z.test>"; }},
        {"display name", [](MailMessage& m, SmtpAccount&) { m.to = "Feedback <feedback@example.test>"; }},
        {"two recipients", [](MailMessage& m, SmtpAccount&) { m.to = "a@example.test,b@example.test"; }},
        {"no domain", [](MailMessage& m, SmtpAccount&) { m.to = "feedback@"; }},
        {"double dot", [](MailMessage& m, SmtpAccount&) { m.from = "feed..back@example.test"; }},
        {"quoted local part", [](MailMessage& m, SmtpAccount&) { m.from = "\"a b\"@example.test"; }},
        {"space", [](MailMessage& m, SmtpAccount&) { m.from = "feed back@example.test"; }},
        {"non-ASCII", [](MailMessage& m, SmtpAccount&) { m.to = "отзыв@example.test"; }},
        {"NUL", [](MailMessage& m, SmtpAccount&) { m.to = std::string("a@example.test\0b", 16); }},
    };
    LogCapture log;
    SmtpMailClient client;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MailMessage message = Review("Review 3 stars", "text");
        SmtpAccount account;
        account.host = "127.0.0.1";
        account.port = 9;  // never reached: every case fails before any network
        account.user = kAddress;
        account.password = kPassword;
        c.spoil(message, account);
        // Written out by hand so that the message can be checked too. Only std::runtime_error and
        // types derived from it count: a std::invalid_argument, which is a logic_error, would
        // escape the catch and fail the test.
        try {
            client.SendAsync(message, account);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_GT(std::string(e.what()).size(), 10u);
        }
    }
    // A send that cannot begin is reported by the exception alone, with no line in the log as
    // well.
    EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
}

}  // namespace
