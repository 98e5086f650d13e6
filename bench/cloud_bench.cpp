// Cloud benchmark. Downloads: 64 MiB and 1 GiB bodies from a loopback HTTP server fetched by
// Morvane into the cache's folder and by `curl -o /dev/null` and `curl -o <file>`; peak memory must
// not grow with the body. Eviction: a cache of 50,000 files in 100 folders, walked and inspected
// by `evict_to_quota` (nothing over quota, then half the bytes over) beside
// `find -printf '%s %T@'`. Every run is a child process; wall, CPU and peak memory with the ratios.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "child_usage.hpp"
#include "media_bench_folder.hpp"
#include "morvane/cloud/cache.hpp"
#include "morvane/cloud/download.hpp"

namespace {

namespace fs = std::filesystem;
using namespace morvane;

using bench::measured;
using bench::Usage;

Usage shell_measured(const std::string& command) {
    return measured([&] {
        ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        return 127;
    });
}

void print(const char* label, const Usage& u, const Usage* peer) {
    std::printf("  %-34s %s wall %7.3f s  cpu %7.3f s  peak %7.1f MiB", label, u.ok ? "ok  " : "FAIL", u.wall, u.cpu,
                u.peak_mib);
    if (peer != nullptr && peer->wall > 0) {
        std::printf("  (wall x%.2f, cpu x%.2f, peak x%.2f)", u.wall / peer->wall,
                    peer->cpu > 0 ? u.cpu / peer->cpu : 0.0, u.peak_mib / peer->peak_mib);
    }
    std::printf("\n");
}

void downloads(const bench::BenchFolder& folder) {
    static const std::string chunk(65536, 'd');
    httplib::Server server;
    server.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const std::size_t size = std::stoull(req.matches[1]);
        res.set_content_provider(size, "application/octet-stream",
                                 [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     (void)offset;
                                     return sink.write(chunk.data(), std::min(length, chunk.size()));
                                 });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    for (std::uint64_t mib : {64ULL, 1024ULL}) {
        const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/bytes/" + std::to_string(mib << 20);
        const std::string target = folder.path("download.bin");
        std::printf("download of %llu MiB over loopback\n", static_cast<unsigned long long>(mib));
        Usage curl_null = shell_measured("curl -s -o /dev/null " + url);
        Usage curl_file = shell_measured("curl -s -o " + target + " " + url);
        fs::remove(target);
        Usage ours = measured([&] {
            std::atomic<bool> cancel{false};
            auto result = cloud::download::download_to_path(url, target, cancel, [](float) {});
            return result && fs::file_size(target) == (mib << 20) ? 0 : 1;
        });
        fs::remove(target);
        print("curl -o /dev/null", curl_null, nullptr);
        print("curl -o file", curl_file, nullptr);
        print("morvane download_to_path (vs file)", ours, &curl_file);
    }
    server.stop();
    listener.join();
}

void eviction(const bench::BenchFolder& folder) {
    const fs::path root = folder.path("cache");
    constexpr int kFolders = 100;
    constexpr int kPerFolder = 500;
    std::uint64_t total = 0;
    for (int d = 0; d < kFolders; ++d) {
        const fs::path dir = root / ("f" + std::to_string(d));
        fs::create_directories(dir);
        for (int i = 0; i < kPerFolder; ++i) {
            const fs::path file = dir / (std::to_string(i) + ".bin");
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const off_t size = 1000 + (d * kPerFolder + i) % 4096;
            (void)::ftruncate(fd, size);
            const timespec times[2] = {{1700000000 + (i * 7919 + d) % 100000, 0},
                                       {1700000000 + (i * 7919 + d) % 100000, 0}};
            ::futimens(fd, times);
            ::close(fd);
            total += static_cast<std::uint64_t>(size);
        }
    }
    std::printf("eviction over %d files (%llu bytes)\n", kFolders * kPerFolder, static_cast<unsigned long long>(total));
    Usage find = shell_measured("find " + root.string() + " -printf '%s %T@\\n' > /dev/null");
    Usage walk = measured([&] {
        cloud::DownloadCache cache(root, total);
        cache.evict_to_quota();
        return 0;
    });
    Usage trim = measured([&] {
        cloud::DownloadCache cache(root, total / 2);
        cache.evict_to_quota();
        return 0;
    });
    print("find -printf '%s %T@'", find, nullptr);
    print("evict_to_quota, within quota", walk, &find);
    print("evict_to_quota, half deleted", trim, &find);
}

}  // namespace

int main() {
    bench::BenchFolder folder;
    downloads(folder);
    eviction(folder);
    return 0;
}
