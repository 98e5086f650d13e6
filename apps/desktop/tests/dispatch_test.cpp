#include "preview_worker/dispatch.hpp"

#include "preview_worker/decimal_id.hpp"
#include "worker_test_support.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

using namespace morvane;
using namespace morvane::desktop;
namespace c = morvane::desktop::command;
using desktop::testing::LogCapture;
using desktop::testing::RecordingUi;

template <class R>
struct ReplyValue;
template <class T>
struct ReplyValue<Reply<T>> {
    using type = T;
};
template <class T>
struct ReplyValue<core::ReplySender<T>> {
    using type = T;
};

// A command of the kind with default fields; a request's answer channel has nobody waiting.
template <class Kind>
Kind make_kind() {
    if constexpr (std::is_default_constructible_v<Kind>) {
        return Kind{};
    } else if constexpr (std::is_same_v<Kind, c::ProjectMaintenance>) {
        auto [reply, answer] = core::reply_channel<models::Project>();
        auto [go, go_ahead] = core::channel<bool>();
        return Kind{{std::move(reply), RequestClaim::make()}, std::move(go_ahead)};
    } else {
        using R = decltype(Kind::reply);
        auto [reply, answer] = core::reply_channel<typename ReplyValue<R>::type>();
        if constexpr (std::is_same_v<R, core::ReplySender<typename ReplyValue<R>::type>>) {
            return Kind{std::move(reply)};
        } else {
            return Kind{R{std::move(reply), RequestClaim::make()}};
        }
    }
}

PreviewCommand make_command(std::size_t tag) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        std::optional<PreviewCommand> made;
        ((tag == I ? (made.emplace(make_kind<std::variant_alternative_t<I, PreviewCommand>>()), true) : false) || ...);
        return std::move(*made);
    }
    (std::make_index_sequence<std::variant_size_v<PreviewCommand>>{});
}

// The worker's loop state around a real engine.
struct Context : desktop::testing::LoopState {
    Context() : LoopState(desktop::testing::make_engine()) {}
};

// The handler each kind is routed to, as its "not available yet" line names it; empty for kinds
// the dispatcher or an operation of this build carries out.
const std::map<std::size_t, std::string> kRoutes = {
    {0, ""},  {1, ""},  {2, ""},  {3, ""},  {4, ""},  {5, ""},  {6, ""},  {7, ""},  {8, ""},  {9, ""},
    {10, ""}, {11, ""}, {12, ""}, {13, ""}, {14, ""}, {15, ""}, {16, ""}, {17, ""}, {18, ""}, {19, ""},
    {20, ""}, {21, ""}, {22, ""}, {23, ""}, {24, ""}, {25, ""}, {26, ""}, {27, ""}, {28, ""}, {29, ""},
    {30, ""}, {31, ""}, {32, ""}, {33, ""}, {34, ""}, {35, ""}, {36, ""}, {37, ""}, {38, ""}, {39, ""},
    {40, ""}, {41, ""}, {42, ""}, {43, ""}, {44, ""}, {45, ""}, {46, ""}, {47, ""}, {48, ""}, {49, ""},
    {50, ""}, {51, ""}, {52, ""}, {53, ""}, {54, ""}, {55, ""}, {56, ""}, {57, ""}, {58, ""}, {59, ""},
    {60, ""}, {61, ""}, {62, ""}, {63, ""}, {64, ""}, {65, ""}, {66, ""}, {67, ""}, {68, ""}, {69, ""},
    {70, ""}, {71, ""}, {72, ""}, {73, ""}, {74, ""}, {75, ""}, {76, ""}, {77, ""}, {78, ""}, {79, ""},
    {80, ""}, {81, ""}, {82, ""}, {83, ""}, {84, ""}, {85, ""}, {86, ""}, {87, ""}, {88, ""}, {89, ""},
};

TEST(Dispatch, EveryKindReachesItsHandler) {
    ASSERT_EQ(kRoutes.size(), std::variant_size_v<PreviewCommand>);
    const char* modules[] = {"import_drop", "proxy",          "clip_place", "timeline_ops", "clipboard",
                             "clip_retime", "clip_audio",     "clip_look",  "effects",      "overrides",
                             "render",      "markers_tracks", "export_job", "project",      "agent_bridge"};
    std::vector<std::unique_ptr<LogCapture>> captures;
    for (const char* module : modules) {
        captures.push_back(std::make_unique<LogCapture>(std::string("morvane_desktop::preview_worker::") + module));
    }
    Context context;
    for (const auto& [tag, handler] : kRoutes) {
        std::vector<std::size_t> before;
        for (const auto& capture : captures) {
            before.push_back(capture->lines().size());
        }
        context.dispatch(make_command(tag));
        std::string first_pending;
        for (std::size_t i = 0; i < captures.size(); ++i) {
            const auto lines = captures[i]->lines();
            for (std::size_t at = before[i]; at < lines.size() && first_pending.empty(); ++at) {
                const auto end = lines[at].find(" is not available yet");
                if (end != std::string::npos) {
                    first_pending = lines[at].substr(6, end - 6);  // after "error "
                }
            }
        }
        EXPECT_EQ(first_pending, handler) << "tag " << tag;
    }
}

TEST(Dispatch, ARequestWhoseClaimWasGivenUpRunsNothingAndAnswersNothing) {
    Context context;
    auto [reply, answer] = core::reply_channel<FrameCacheStats>();
    auto claim = RequestClaim::make();
    ASSERT_TRUE(claim->give_up());
    context.cache.insert({0, 0, 1, 1}, std::make_shared<const core::RgbaImage>(core::RgbaImage::make(1, 1)));
    context.dispatch(c::ClearPreviewCache{{std::move(reply), claim}});
    EXPECT_EQ(answer.recv(), std::nullopt);
    EXPECT_EQ(context.cache.stats().entries, 1u) << "the cache was not cleared";

    auto [reply2, answer2] = core::reply_channel<FrameCacheStats>();
    context.dispatch(c::ClearPreviewCache{{std::move(reply2), RequestClaim::make()}});
    EXPECT_EQ(answer2.recv(), (FrameCacheStats{1, 4}));
    EXPECT_EQ(context.cache.stats().entries, 0u);
}

TEST(Dispatch, InlineKindsChangeTheLoopState) {
    LogCapture log("morvane_desktop::preview_worker::dispatch");
    Context context;
    context.dispatch(c::SetLinkage{false});
    EXPECT_FALSE(context.linkage);
    context.dispatch(c::CancelExport{});
    EXPECT_TRUE(context.slots->cancel.load());
    context.dispatch(c::PasteClips{5});
    context.dispatch(c::ResizeViewport{100, 1});
    EXPECT_EQ(context.fit.viewport_width(), 128u);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"info linkage toggled enabled=false", "info export cancel requested",
                                        "info paste ignored: clipboard empty"}));

    context.gesture_active = true;
    context.dispatch(c::EndTransformGesture{});
    context.dispatch(c::EndTransformGesture{});
    EXPECT_FALSE(context.gesture_active);
    EXPECT_EQ(context.ui->sprite_clears, 1) << "a second end is a no-op";

    context.dispatch(c::SetProjectRules{"keep it short"});
    ASSERT_EQ(context.ui->projections.size(), 1u);
    auto [reply, answer] = core::reply_channel<models::Project>();
    context.dispatch(c::SnapshotProject{std::move(reply)});
    const auto copy = answer.recv();
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(*copy, context.engine.project());
    EXPECT_EQ(copy->metadata.agent_rules, "keep it short");
}

TEST(Dispatch, AHistoryGroupLeftOpenIsRolledBackAndPublished) {
    Context context;
    const models::Project before = context.engine.project();
    context.engine.begin_history_group();
    ASSERT_TRUE(context.engine.apply(engine::cmd::AddTrack{models::TrackKind::Text, "T1", false, std::nullopt}));
    LogCapture log("morvane_desktop::preview_worker::dispatch");
    context.dispatch(c::SetLinkage{true});
    EXPECT_FALSE(context.engine.history().group_open());
    EXPECT_EQ(context.engine.project(), before);
    ASSERT_EQ(context.ui->projections.size(), 1u);
    EXPECT_EQ(log.lines().back(), "error command 67 left a history group open; its edits are rolled back");
}

TEST(DecimalId, AcceptsAnOptionalPlusAndDigitsWithin64Bits) {
    const struct {
        const char* text;
        std::optional<std::uint64_t> id;
    } cases[] = {
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-5", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"++1", std::nullopt},
        {"0x1", std::nullopt},
        {"12", 12},
        {"+7", 7},
        {"007", 7},
        {"18446744073709551615", 18446744073709551615ull},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_decimal_id(c.text), c.id) << '"' << c.text << '"';
    }
    EXPECT_EQ(parse_id<models::ClipId>("+3"), models::ClipId{3});
}

}  // namespace
