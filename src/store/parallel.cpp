#include "store/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace vekt {

namespace {

// How long an idle thread keeps looking for work before it sleeps: the steps of a chain follow
// each other within microseconds, and waking a sleeping thread costs far more than that.
constexpr std::chrono::microseconds idle_spin{50};

// Waits until `ready()` holds or `idle_spin` has passed; true when it holds.
template <class Ready>
bool spin_until(Ready ready) {
    const auto until = std::chrono::steady_clock::now() + idle_spin;
    for (int k = 0;; ++k) {
        if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        if ((k & 63) == 63 && std::chrono::steady_clock::now() >= until) return ready();
    }
}

// One call's tasks: how many are still unfinished and the first failure.
struct Batch {
    std::atomic<int> left{0};
    std::mutex m;
    std::condition_variable done;
    std::exception_ptr error;
};

struct Job {
    std::function<void()>* task;
    Batch* batch;
};

void run_job(const Job& j) {
    try {
        (*j.task)();
    } catch (...) {
        std::lock_guard<std::mutex> lock(j.batch->m);
        if (!j.batch->error) j.batch->error = std::current_exception();
    }
    // Counted down under the lock: the waiter takes the lock once it sees zero, so the batch
    // outlives this last use.
    std::lock_guard<std::mutex> lock(j.batch->m);
    if (j.batch->left.fetch_sub(1) == 1) j.batch->done.notify_all();
}

// Worker threads started on first use, kept for the life of the process (they sleep when idle).
class Pool {
public:
    explicit Pool(int threads) {
        for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
    }
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : workers_) t.join();
    }
    int size() const { return static_cast<int>(workers_.size()); }

    // Queues a call's jobs at once; one wake-up reaches every sleeping thread.
    void push_all(const std::vector<Job>& jobs) {
        {
            std::lock_guard<std::mutex> lock(m_);
            queue_.insert(queue_.end(), jobs.begin(), jobs.end());
            queued_.fetch_add(static_cast<int>(jobs.size()), std::memory_order_release);
        }
        if (jobs.size() == 1) wake_.notify_one();
        else wake_.notify_all();
    }
    // Runs one queued job of `batch` on the calling thread; false when none is queued. A waiting
    // thread takes only its own batch's jobs: it may be inside a task that keeps work space of
    // its own thread, and another task of the same kind taken up here would write over it while
    // the first still uses it. The jobs of a batch are always run by someone, as its waiter can
    // run every one of them itself.
    bool help(const Batch* batch) {
        Job j{};
        {
            std::lock_guard<std::mutex> lock(m_);
            const auto it = std::find_if(queue_.begin(), queue_.end(), [batch](const Job& q) { return q.batch == batch; });
            if (it == queue_.end()) return false;
            j = *it;
            queue_.erase(it);
            queued_.fetch_sub(1, std::memory_order_relaxed);
        }
        run_job(j);
        return true;
    }

private:
    void work() {
        for (;;) {
            spin_until([this] { return queued_.load(std::memory_order_acquire) > 0; });
            Job j{};
            {
                std::unique_lock<std::mutex> lock(m_);
                wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (stop_ && queue_.empty()) return;
                j = queue_.front();
                queue_.pop_front();
                queued_.fetch_sub(1, std::memory_order_relaxed);
            }
            run_job(j);
        }
    }

    std::mutex m_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::atomic<int> queued_{0};  // jobs in the queue, read without the lock by idle threads
    std::vector<std::thread> workers_;
    bool stop_ = false;
};

// One pool per process, made on first use with a worker per core besides the caller. A child
// made by fork has none of its parent's threads and must not touch their locks: it makes its own.
// Pools are never destroyed; their workers sleep until the process ends.
Pool& pool_for(int threads) {
    static std::mutex making;
    static Pool* pool = nullptr;
    static pid_t owner = 0;
    std::lock_guard<std::mutex> lock(making);
    if (pool == nullptr || owner != ::getpid()) {
        pool = new Pool(std::max(threads - 1, 0));
        owner = ::getpid();
    }
    return *pool;
}

}  // namespace

namespace {

// The processor count, asked of the system once: the C library reads it from a system file at
// every call, and the count is asked before every parallel step.
int cores() {
    static const int n = [] {
        const unsigned hw = std::thread::hardware_concurrency();
        return hw == 0 ? 1 : static_cast<int>(std::min(hw, 256u));
    }();
    return n;
}

}  // namespace

int worker_threads() {
    if (const char* env = std::getenv("VEKT_THREADS")) {
        char* end = nullptr;
        const long v = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && v >= 1) return static_cast<int>(std::min(v, 256L));
    }
    return cores();
}

void parallel_invoke(std::vector<std::function<void()>> tasks) {
    if (tasks.empty()) return;
    const int threads = worker_threads();
    if (threads <= 1 || tasks.size() == 1) {
        for (auto& t : tasks) t();
        return;
    }
    Pool& pool = pool_for(cores());
    if (pool.size() == 0) {
        for (auto& t : tasks) t();
        return;
    }
    Batch batch;
    batch.left = static_cast<int>(tasks.size());
    std::vector<Job> jobs;
    jobs.reserve(tasks.size() - 1);
    for (std::size_t i = 1; i < tasks.size(); ++i) jobs.push_back({&tasks[i], &batch});
    pool.push_all(jobs);
    run_job({&tasks[0], &batch});
    // Run this batch's queued tasks here until it is finished.
    while (batch.left.load() > 0) {
        if (pool.help(&batch)) continue;
        if (spin_until([&batch] { return batch.left.load() == 0; })) break;
        std::unique_lock<std::mutex> lock(batch.m);
        batch.done.wait_for(lock, std::chrono::milliseconds(1), [&] { return batch.left.load() == 0; });
    }
    // The last finisher may still hold the lock while notifying: wait for it to let go before the
    // batch goes out of scope.
    { std::lock_guard<std::mutex> lock(batch.m); }
    if (batch.error) std::rethrow_exception(batch.error);
}

void parallel_invoke(std::vector<std::function<void()>> tasks, std::int64_t samples) {
    if (samples >= parallel_min_samples) {
        parallel_invoke(std::move(tasks));
        return;
    }
    std::exception_ptr error;
    for (auto& t : tasks) {
        try {
            t();
        } catch (...) {
            if (!error) error = std::current_exception();
        }
    }
    if (error) std::rethrow_exception(error);
}

void parallel_blocks(std::int64_t n, std::int64_t min_block, const std::function<void(std::int64_t, std::int64_t)>& f) {
    if (n <= 0) return;
    min_block = std::max<std::int64_t>(min_block, 1);
    const std::int64_t threads = worker_threads();
    const std::int64_t blocks = std::clamp<std::int64_t>(n / min_block, 1, threads);
    if (blocks == 1) {
        f(0, n);
        return;
    }
    std::vector<std::function<void()>> tasks;
    tasks.reserve(static_cast<std::size_t>(blocks));
    for (std::int64_t b = 0; b < blocks; ++b) {
        const std::int64_t first = n * b / blocks, last = n * (b + 1) / blocks;
        tasks.push_back([&f, first, last] { f(first, last); });
    }
    parallel_invoke(std::move(tasks));
}

}  // namespace vekt
