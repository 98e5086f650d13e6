// Proxy files: a smaller H.264 copy (960 pixels on the longer side, a key frame at least every
// 15 frames, no sound) of each source video longer than 1920 pixels on a side, made by the worker
// thread "morvane-proxy" in the proxies cache folder and bound to its media by the preview worker.
// A proxy is named after its source's path, size and modification time, so it is built once per
// version of the file and found again in later runs.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "morvane/core/channel.hpp"
#include "morvane/models/ids.hpp"
#include "morvane/storage/layout.hpp"
#include "preview_project.hpp"
#include "timeline_activity.hpp"

namespace morvane::desktop {

struct ProxyRequest {
    std::filesystem::path src;  // as the media pool stores it
    models::MediaId media_id;
    std::uint32_t width = 0;  // as the media pool stores them
    std::uint32_t height = 0;
};

using ProxyWorkerHandle = core::Sender<ProxyRequest>;

// A finished proxy for the preview worker to bind to its media.
struct ProxyBinding {
    models::MediaId media_id;
    std::filesystem::path source;
    std::filesystem::path proxy;
};

// The way from the proxy worker to the preview worker: empty until the preview worker runs, then
// its command sender (wrapped to send the binding command). Any thread.
class ProxySlot {
public:
    using Send = std::function<bool(ProxyBinding)>;  // false when the preview worker is gone

    void fill(Send send) {
        std::lock_guard lock(mutex_);
        send_ = std::move(send);
    }
    // Sends the binding; before the preview worker is wired up it is logged and dropped.
    void deliver(models::MediaId media, std::filesystem::path source, std::filesystem::path proxy);

private:
    std::mutex mutex_;
    std::optional<Send> send_;
};

// The proxy file's name: 64-bit FNV-1a over the path's UTF-8 bytes, the size and the
// modification time in nanoseconds since the Unix epoch (0 before it), each as 8 little-endian
// bytes, in 16 lower-case hexadecimal digits, then ".mp4".
std::string proxy_file_name(std::string_view src, std::uint64_t size, std::uint64_t modified_ns);

// The same name with ".part.mp4": the file while it is written.
std::string partial_proxy_name(const std::string& proxy_name);

struct ProxySize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const ProxySize&) const = default;
};

// 960 pixels on the longer side (smaller sources keep their size), both sides even and at least 2.
ProxySize proxy_output_size(std::uint32_t width, std::uint32_t height) noexcept;

struct ProxyWorkerContext {
    std::shared_ptr<const TimelineActivity> activity;
    storage::SharedStorageLayout layout;
    std::shared_ptr<ProxySlot> slot;
    PreviewRendererFactory make_renderer = default_renderer_factory();
};

class ProxyWorker {
public:
    ProxyWorker(core::Receiver<ProxyRequest> receiver, ProxyWorkerContext context)
        : receiver_(std::move(receiver)), context_(std::move(context)) {}

    // Handles requests in arrival order, one at a time, until every sender is gone. Worker thread.
    void run();

    // Finds or builds the proxy of one request and delivers it; everything else is only logged.
    // Worker thread.
    void handle(const ProxyRequest& request);

private:
    // Removes ".part.mp4" leftovers once after start and after every change of the layout.
    void sweep_if_due(const std::filesystem::path& folder, std::uint64_t generation);
    std::expected<std::uint64_t, std::string> build(const ProxyRequest& request, const std::filesystem::path& folder,
                                                    const std::filesystem::path& partial);

    core::Receiver<ProxyRequest> receiver_;
    ProxyWorkerContext context_;
    bool swept_ = false;
    std::uint64_t swept_generation_ = 0;
};

// Starts "morvane-proxy"; the handle, or the system's error text when the thread cannot start.
std::expected<ProxyWorkerHandle, std::string> spawn_proxy_worker(ProxyWorkerContext context);

}  // namespace morvane::desktop
