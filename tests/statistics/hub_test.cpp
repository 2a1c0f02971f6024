/*
 * Sends events through the statistics hub and compares what arrives at the recorded analytics and
 * attribution services of a test engine. The hub keeps its handlers in one static list, which
 * tests fill through Initialize or by pushing handlers of their own, and which the fixture empties
 * before and after each test. An event goes down that list in order, limited by an optional filter
 * of service types, and each service gets its own form of the name and parameters. The funnel
 * steps and the visit event also depend on stored preferences, and the visit on the device clock.
 */
#include <gtest/gtest.h>

#include "keys/preference_keys.h"
#include "statistics/service_handlers.h"
#include "statistics/statistic.h"
#include "support/test_engine.h"

using Statistics::EventDict;
using Hub = Statistics::Statistic;
using Type = Statistics::ServiceType;

namespace {

class Hubs : public ::testing::Test {
protected:
    // The list is static, so it is cleared on both sides of a test. Clearing it in TearDown also
    // drops the handlers before the engine, a member of the fixture, is destroyed.
    void SetUp() override { Hub::ClearHandlersForTesting(); }
    void TearDown() override { Hub::ClearHandlersForTesting(); }
    std::vector<std::string> AnalyticsNames() {
        std::vector<std::string> n;
        for (auto& e : t.analytics.events) n.push_back(e.name);
        return n;
    }
    std::vector<std::string> AttributionNames() {
        std::vector<std::string> n;
        for (auto& e : t.attribution.events) n.push_back(e.name);
        return n;
    }
    testing_support::TestEngine t;
};

TEST_F(Hubs, WithNoHandlersEveryEventIsDropped) {
    Hub::SendEvent("x");
    Hub::SendEvent("g", "e");
    EXPECT_TRUE(t.analytics.events.empty());
    EXPECT_TRUE(t.attribution.events.empty());
}

TEST_F(Hubs, NameAndFilterRules) {
    Hub::Initialize({Type::AnalyticsService, Type::AttributionService});
    // With no filter both services get the event. Attribution puts "ap_" before the name unless it
    // already starts with "ap_" or "fs_", so "visit" becomes "ap_visit" while "fs_visit" stays as
    // it is. An empty filter is not the same as none: it lets nobody receive the event. Of two
    // strings, the first is the event name and the second a parameter.
    struct Case {
        std::function<void()> send;
        std::vector<std::string> analytics, attribution;
    } cases[] = {
        {[] { Hub::SendEvent("visit"); }, {"visit"}, {"ap_visit"}},
        {[] { Hub::SendEvent("ap_visit"); }, {"ap_visit"}, {"ap_visit"}},
        {[] { Hub::SendEvent("fs_visit", {Type::AttributionService}); }, {}, {"fs_visit"}},
        {[] { Hub::SendEvent("x", std::vector<Type>{}); }, {}, {}},
        {[] { Hub::SendEvent("ap_mainGroup", "ap_levelStart"); }, {"ap_mainGroup"}, {"ap_mainGroup"}},
        {[] { Hub::SendEvent("fs_level", EventDict{{"fs_level", 12}}, {Type::AttributionService}); },
         {},
         {"fs_level"}},
    };
    for (auto& c : cases) {
        t.analytics.events.clear();
        t.attribution.events.clear();
        c.send();
        EXPECT_EQ(AnalyticsNames(), c.analytics);
        EXPECT_EQ(AttributionNames(), c.attribution);
    }
    // The maps: integers to analytics, text to attribution.
    t.analytics.events.clear();
    t.attribution.events.clear();
    // The second string becomes a parameter with the value 1, a number for analytics and the text
    // "1" for attribution.
    Hub::SendEvent("ap_mainGroup", "ap_levelStart");
    EXPECT_EQ(t.analytics.events[0].params.at("ap_levelStart"), 1);
    EXPECT_EQ(t.attribution.events[0].params.at("ap_levelStart"), "1");
    // A plain event has no parameters for analytics, while attribution gets its own prefixed name
    // as a parameter with the value "1".
    Hub::SendEvent("visit");
    EXPECT_FALSE(t.analytics.events.back().hasParams);
    EXPECT_EQ(t.attribution.events.back().params.at("ap_visit"), "1");
    Hub::SendEvent("g", EventDict{{"k", 12}});
    EXPECT_EQ(t.attribution.events.back().params.at("k"), "12");
}

// Both forms of ReportEvent throw, so the hub is tested with and without parameters.
class Throwing final : public Statistics::IStatisticHandler {
public:
    void Initialize() override {}
    void ReportEvent(const std::string&) override { throw std::runtime_error("down"); }
    void ReportEvent(const std::string&, const EventDict&) override { throw std::runtime_error("down"); }
    Type GetType() const override { return Type::AnalyticsService; }
};

// Writes "id:message" into a log shared with the other handlers, so the
// order in which the hub calls them shows.
class Recording final : public Statistics::IStatisticHandler {
public:
    // The log is held by reference and has to outlive the last event sent to this handler.
    Recording(std::string id, Type type, std::vector<std::string>& log) : id_(std::move(id)), type_(type), log_(log) {}
    void Initialize() override {}
    void ReportEvent(const std::string& m) override { log_.push_back(id_ + ":" + m); }
    void ReportEvent(const std::string& m, const EventDict&) override { log_.push_back(id_ + ":" + m); }
    Type GetType() const override { return type_; }

private:
    std::string id_;
    Type type_;
    std::vector<std::string>& log_;
};

TEST_F(Hubs, AThrowingHandlerLosesOnlyItsOwnEventAndTheOthersAreCalledInJoinOrder) {
    std::vector<std::string> log;
    // Pushed straight into the list, so Initialize plays no part. The order c, a, b would expose
    // sorting by name, the mixed types would expose grouping by service, and the throwing handler
    // sits ahead of two others that still have to be called.
    Hub::Handlers().push_back(std::make_shared<Recording>("c", Type::AnalyticsService, log));
    Hub::Handlers().push_back(std::make_shared<Throwing>());
    Hub::Handlers().push_back(std::make_shared<Recording>("a", Type::AttributionService, log));
    Hub::Handlers().push_back(std::make_shared<Recording>("b", Type::AnalyticsService, log));
    Hub::SendEvent("ap_g", "e");
    Hub::SendEvent("ap_h", EventDict{{"k", 1}});
    EXPECT_EQ(log, (std::vector<std::string>{"c:ap_g", "a:ap_g", "b:ap_g", "c:ap_h", "a:ap_h", "b:ap_h"}));
}

TEST_F(Hubs, InitializeSetsUpEachServiceAndTwoHandlersOfOneServiceReportTwice) {
    Hub::Initialize({Type::AttributionService, Type::AnalyticsService, Type::AnalyticsService});
    // The calls are compared in order: the settings have to be made before the launch.
    EXPECT_EQ(t.attribution.calls,
              (std::vector<std::string>{"setDevKey:", "setDebug:true", "setAppId:app.vantrel.glintora3d",
                                        "launch::AttributionCallbacks"}));
    Hub::SendEvent("g", "e");
    EXPECT_EQ(AttributionNames().size(), 1u);
    EXPECT_EQ(AnalyticsNames().size(), 2u);
    // A parameter without a value only fails the attribution side.
    Hub::SendEvent("g", EventDict{{"k", std::nullopt}});
    // A parameter with no value costs attribution the whole event, so its count stays at 1. Both
    // analytics handlers still report it, which takes their count from 2 to 4.
    EXPECT_EQ(AttributionNames().size(), 1u);
    EXPECT_EQ(AnalyticsNames().size(), 4u);
}

TEST_F(Hubs, AnUnknownServiceIsWarnedAboutAndSkipped) {
    testing_support::LogCapture log;
    // The unknown type comes first in the list, to show that the services after it are still set
    // up.
    Hub::Initialize({static_cast<Type>(7), Type::AnalyticsService});
    EXPECT_TRUE(log.Contains("Statistic network 7 not implemented yet"));
    EXPECT_EQ(Hub::Handlers().size(), 1u);
}

// Six calls give two events. The repeats of the app opening and of level 10 are held back by their
// stored marks, level 11 is past the limit, and step 99 is not a known step.
TEST_F(Hubs, FunnelStepsReportOncePerInstallationAndUpToLevelTen) {
    Hub::Initialize({Type::AnalyticsService});
    Statistic::incrNewbieStat(Statistic::appOpen);
    Statistic::incrNewbieStat(Statistic::appOpen);
    Statistic::incrNewbieStat(Statistic::appGrindStep, 10);
    Statistic::incrNewbieStat(Statistic::appGrindStep, 10);
    Statistic::incrNewbieStat(Statistic::appGrindStep, 11);
    Statistic::incrNewbieStat(static_cast<Statistic::tutorSteps>(99));
    ASSERT_EQ(t.analytics.events.size(), 2u);
    EXPECT_EQ(t.analytics.events[0].params.at("ap_open_app"), 1);
    // With a level given, the parameter carries the level number and the stored key ends in it, so
    // each level is marked separately.
    EXPECT_EQ(t.analytics.events[1].params.at("ap_grind_step"), 10);
    EXPECT_EQ(t.prefs.GetInt(std::string(keys::funnel::GrindStep) + "10"), 1);
    EXPECT_FALSE(t.prefs.HasKey(keys::funnel::GrindStep));  // the level form leaves the plain key alone
    EXPECT_FALSE(t.prefs.HasKey(std::string(keys::funnel::GrindStep) + "11"));
}

TEST_F(Hubs, TheVisitIsReportedOnFocusMoreThanTwentyMinutesAfterTheLastOne) {
    auto& hubObject = t->AppScene().CreateObject("Statistics");
    auto& hub = hubObject.AddComponent<Hub>();  // created outside a build: set up at once
    (void)hub;
    auto focus = [&] {
        t->NotifyFocusGained();
        // The visit is looked for only after a frame has run following the focus notice.
        t.Frames(1);
    };
    auto visits = [&] {
        // Kept in a variable because begin and end have to come from the same vector; two calls
        // would return two different ones.
        auto names = AttributionNames();
        return std::count(names.begin(), names.end(), "fs_visit");
    };
    focus();
    EXPECT_EQ(visits(), 1);  // fresh install
    int stored = t.prefs.GetInt(keys::VisitTime);
    struct Step {
        std::int64_t offset;
        // A running total, since the recorded events are not cleared between steps. At 1200
        // seconds exactly twenty minutes have passed, which is not more than twenty, so no visit
        // is added. At 1201 one is, which also shows that the focus at 1200 did not move the
        // stored time forward.
        long expectedVisits;
    } steps[] = {{1200, 1}, {1201, 2}};
    for (auto s : steps) {
        t.device.clockOffsetSeconds = s.offset;
        focus();
        EXPECT_EQ(visits(), s.expectedVisits) << "offset " << s.offset;
    }
    // The clock set back: a stored time in the future suppresses the visit.
    t.prefs.SetInt(keys::VisitTime, stored + 100000);
    t.device.clockOffsetSeconds = 0;
    focus();
    EXPECT_EQ(visits(), 2);
    t.device.clockOffsetSeconds = 100000 + 1201;
    focus();
    EXPECT_EQ(visits(), 3);
}

}  // namespace
