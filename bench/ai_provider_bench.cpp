// One streamed reply of 100,000 text chunks plus 1 MiB of tool-call arguments in 4 KB fragments
// (and twice that), read by the Chat Completions client from a loopback server. The peer is a
// plain libcurl download of the same bytes from the same server; the counters give both times,
// their ratio and the client's peak of live heap bytes on its thread during the call.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <cstdlib>
#include <new>

#include <curl/curl.h>

#include "loopback_server.hpp"
#include "morvane/ai/chat_completions.hpp"
#include "morvane/ai/provider_items.hpp"

namespace {

// Counted per thread: the client reads on the calling thread, while the server thread frees
// its copy of the reply whenever it is done sending.
thread_local std::int64_t live_bytes = 0;
thread_local std::int64_t peak_bytes = 0;

}  // namespace

// GCC cannot see that this delete only ever frees what the new below took from malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    live_bytes += static_cast<std::int64_t>(malloc_usable_size(p));
    peak_bytes = std::max(peak_bytes, live_bytes);
    return p;
}
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    live_bytes -= static_cast<std::int64_t>(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using morvane::ai::testing::LoopbackServer;
using morvane::ai::testing::ScriptedReply;
using Clock = std::chrono::steady_clock;

// The reply as the server sends it, in 64 KB writes.
std::vector<morvane::ai::testing::Step> reply_body(int scale) {
    std::string body;
    for (int i = 0; i < 100'000 * scale; ++i) {
        body += "data: {\"choices\":[{\"delta\":{\"content\":\"word \"},\"index\":0}]}\n\n";
    }
    const std::string fragment(4096, 'a');
    body += "data: " +
            morvane::ai::compact_json({{"choices",
                                        {{{"delta",
                                           {{"tool_calls",
                                             {{{"index", 0},
                                               {"id", "call_1"},
                                               {"function", {{"name", "f"}, {"arguments", "{\"blob\":\""}}}}}}}}}}}}) +
            "\n\n";
    for (int i = 0; i < 256 * scale; ++i) {
        body += "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{\"arguments\":\"" +
                fragment + "\"}}]}}]}\n\n";
    }
    body +=
        "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{\"arguments\":\"\\\"}\"}}]},"
        "\"finish_reason\":\"tool_calls\"}]}\n\ndata: [DONE]\n\n";
    std::vector<morvane::ai::testing::Step> steps;
    for (std::size_t at = 0; at < body.size(); at += 65536) steps.emplace_back(body.substr(at, 65536));
    return steps;
}

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

void BM_ChatCompletionsStream(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    LoopbackServer server;
    const auto steps = reply_body(scale);
    const morvane::ai::ProviderRequest request{{morvane::ai::UserMessage{"hi", {}}}, {}};
    const std::atomic<bool> cancel{false};
    CURL* peer = curl_easy_init();
    double ours_s = 0, peer_s = 0, peak = 0;
    for (auto _ : state) {
        server.script(ScriptedReply{200, steps});
        morvane::ai::ChatCompletionsProvider client(server.url(), "m", std::nullopt);
        std::size_t chars = 0;
        const std::int64_t base = live_bytes;
        peak_bytes = base;
        auto start = Clock::now();
        const auto reply =
            client.complete(request, cancel, [&](const morvane::ai::ProviderDelta& d) { chars += d.text.size(); });
        ours_s += std::chrono::duration<double>(Clock::now() - start).count();
        peak = std::max(peak, static_cast<double>(peak_bytes - base));
        if (!reply || reply->tool_calls.size() != 1) state.SkipWithError("the reply was not read whole");
        benchmark::DoNotOptimize(chars);

        server.script(ScriptedReply{200, steps});
        const std::string url = server.url("/chat/completions");
        curl_easy_reset(peer);
        curl_easy_setopt(peer, CURLOPT_URL, url.c_str());
        curl_easy_setopt(peer, CURLOPT_POSTFIELDS, "{}");
        curl_easy_setopt(peer, CURLOPT_WRITEFUNCTION, discard);
        start = Clock::now();
        curl_easy_perform(peer);
        peer_s += std::chrono::duration<double>(Clock::now() - start).count();
    }
    curl_easy_cleanup(peer);
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours_s / n * 1e3;
    state.counters["peer_ms"] = peer_s / n * 1e3;
    state.counters["ratio"] = ours_s / peer_s;
    state.counters["peak_MiB"] = peak / (1 << 20);
}
BENCHMARK(BM_ChatCompletionsStream)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
