#pragma once
// Channels that hold nothing, told without reading them. A page the process has never written
// (or has given back) reads as zero when the system has no swap: the kernel keeps no copy of it.
// Reading such a page still costs a real zeroed page on some kernels, so a calculation over a
// channel a load never wrote asks here first instead of reading it, and clearing a channel writes
// only where it is not zero already.
#include <atomic>
#include <cstdint>
#include <vector>

#include "store/channel_store.h"

namespace vekt {

// True when any element of [a, b) is not zero. The elements are or-ed together in runs of 256
// without a branch (a loop the compiler turns into vector instructions) and the run is looked at
// once: a zero page is read at the speed of memory instead of one comparison per element.
bool any_nonzero(const std::int32_t* a, const std::int32_t* b);

// True when every sample of channel c of the loaded split is zero. Only resident pages are read.
bool channel_holds_nothing(const ChannelStore& store, int c);
// True when the n elements at `data` are all zero (any trivially copyable 32-bit elements).
bool span_holds_nothing(const std::int32_t* data, std::int64_t n);
// Channel c of the loaded split back to zero, writing only blocks that are not zero already: a
// channel no load wrote keeps none of its pages.
void clear_channel(ChannelStore& store, int c);
// The whole pages of the store the loaded split does not use back to the system: those of the
// channels that hold nothing and everything past the split's channels (after a run that kept the
// store's pages from split to split, the store then holds what a single load leaves).
void give_back_unused_pages(ChannelStore& store);
// Sample i of channel c: zero without reading when its page was never written.
std::int32_t sample_or_zero(const ChannelStore& store, int c, std::int64_t i);

// Single samples of many channels read one after another (the value readouts at the white
// lines), each as sample_or_zero reads it. The residency of the store's pages is asked of the
// system once for the whole store when it spans few pages, instead of once per sample.
class SampleReader {
public:
    explicit SampleReader(const ChannelStore& store);
    std::int32_t operator()(int c, std::int64_t i) const;

private:
    const ChannelStore& store_;
    bool trust_ = false;              // pages that are not resident may be taken as zero
    std::uintptr_t cover_ = 0, page_ = 0;
    std::vector<unsigned char> resident_;  // one entry per page from cover_, when asked at once
};

// Reads every page as a system with swap must (the checks then cost the page faults they save
// otherwise): the plain path the shortcuts are compared with.
inline std::atomic<bool> read_every_page{false};

}  // namespace vekt
