// The process-wide hardware decode device: created once, at the first video open, and shared by
// every video decoder of every thread. When it cannot be created, all video decodes in software
// for the rest of the run.
#pragma once

extern "C" {
#include <libavutil/buffer.h>
}

namespace morvane::decoder {

struct DecodeDevice {
    AVBufferRef* device = nullptr;  // the hardware device context; released only at exit
};

// The device, or null. The first call creates it (concurrent first callers wait for that one
// attempt); a failed attempt is final and logged once. Any thread.
const DecodeDevice* decode_device();

}  // namespace morvane::decoder
