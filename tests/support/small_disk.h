// A tiny tmpfs mounted for one test, to see what happens when the disk is
// full. Mounting needs root; elsewhere the test is skipped with a message.
#pragma once

#ifndef __EMSCRIPTEN__
#include <sys/mount.h>
#endif
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

class SmallDisk {
public:
    explicit SmallDisk(int kibibytes) {
        char tmpl[] = "/tmp/glintora-disk-XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir_ = tmpl;
#ifdef __EMSCRIPTEN__
        (void)kibibytes;
        why_ = "no mounts in WebAssembly";
        return;
#else
        if (geteuid() != 0) {
            why_ = "mounting a small tmpfs needs root";
            return;
        }
        std::string opts = "size=" + std::to_string(kibibytes) + "k";
        if (mount("tmpfs", dir_.c_str(), "tmpfs", 0, opts.c_str()) != 0) {
            why_ = "mount of a small tmpfs was refused";
            return;
        }
        mounted_ = true;
#endif
    }
    ~SmallDisk() {
#ifndef __EMSCRIPTEN__
        if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
#endif
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Turns the mounted disk read-only and back (true when it worked).
    bool SetReadOnly(bool readOnly) {
#ifdef __EMSCRIPTEN__
        (void)readOnly;
        return false;
#else
        unsigned long flags = MS_REMOUNT;
        if (readOnly) flags |= MS_RDONLY;
        return mounted_ && mount(nullptr, dir_.c_str(), nullptr, flags, nullptr) == 0;
#endif
    }

    bool Mounted() const { return mounted_; }
    const std::string& WhyNot() const { return why_; }
    const std::filesystem::path& Dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::string why_;
    bool mounted_ = false;
};

}  // namespace testing_support
