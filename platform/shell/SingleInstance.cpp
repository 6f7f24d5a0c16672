/*
 * Lets copies of the program find each other through one block of shared memory. Each copy counts
 * itself in, and the one that gets 0 is the first and records its process id. When that copy sets
 * its main window, a timer starts that looks for requests; a later copy writes its arguments into
 * the block and raises requestSerial, which the timer's poll notices. Accesses to the block's
 * fields are made between memory.lock() and memory.unlock(), since other processes change them
 * too.
 */
#include "platform/shell/SingleInstance.h"

#include <QSharedMemory>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "platform/win/Window.h"
#include "platform/win/WindowTable.h"

namespace {
// The shared section, in the memory of this machine only (never stored).
struct SharedBlock {
    int32_t counter;
    int32_t firstPid; // the first copy; a section left by a copy that died is started afresh
    int32_t hasWindow;
    // Raised by one for each request. A reader compares it with the last value it saw, for
    // inequality only, so wrapping round does no harm.
    uint32_t requestSerial;
    uint32_t argsLength;
    char args[8192]; // arguments separated by NUL
};
} // namespace

struct CSharedInstanceData::Impl {
    QSharedMemory memory;
    bool valid { false };
    HWND window { nullptr };
    // The requestSerial this object has already dealt with.
    uint32_t seen { 0 };
    std::function<void(const std::vector<std::string>&)> handler;
    std::unique_ptr<QTimer> poll;
    // Held while the object lives: a poll posted to the queue before it went finds it gone.
    std::shared_ptr<int> alive { std::make_shared<int>(0) };
    // Stands in for the shared counter when there is no usable section: the first increment gives
    // 0, the answer a first copy gets.
    LONG localCounter { -1 };

    SharedBlock* Block() { return static_cast<SharedBlock*>(memory.data()); }
};

CSharedInstanceData::CSharedInstanceData(const char* key) : m_impl(std::make_unique<Impl>())
{
    m_impl->memory.setKey(QString::fromLatin1(key ? key : "brevano"));
    // Creation succeeds only for the process that makes the section, so the block is cleared once
    // and copies that attach keep what is there.
    if (m_impl->memory.create(sizeof(SharedBlock))) {
        m_impl->memory.lock();
        std::memset(m_impl->memory.data(), 0, sizeof(SharedBlock));
        m_impl->Block()->counter = -1;
        m_impl->memory.unlock();
        m_impl->valid = true;
    } else if (m_impl->memory.error() == QSharedMemory::AlreadyExists && m_impl->memory.attach()) {
        // A section may be larger than asked for, but a smaller one cannot hold the block and is
        // not used.
        m_impl->valid = m_impl->memory.size() >= static_cast<int>(sizeof(SharedBlock));
    }
    if (m_impl->valid) {
        m_impl->memory.lock();
        // Starting from the current serial keeps requests made before this object existed from
        // being taken as new.
        m_impl->seen = m_impl->Block()->requestSerial;
        m_impl->memory.unlock();
    }
}

CSharedInstanceData::~CSharedInstanceData()
{
    // Only the copy that set a window clears hasWindow; a later copy that ends leaves the first
    // copy's flag alone. The counter is not touched here, so counting out is up to the caller.
    if (m_impl->window)
        SetMainWindow(nullptr);
}

bool CSharedInstanceData::IsValid() const
{
    return m_impl->valid;
}

LONG CSharedInstanceData::IncrementCounter()
{
    if (!m_impl->valid)
        return ++m_impl->localCounter;
    m_impl->memory.lock();
    SharedBlock* b = m_impl->Block();
    // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone means it is
    // gone; a failure for lack of permission still means it runs. With the counter put back to -1,
    // the increment below gives 0 and this copy becomes the first.
    if (b->counter >= 0 && b->firstPid > 0 && kill(b->firstPid, 0) != 0 && errno == ESRCH) {
        // The copy that counted itself in is gone without counting itself out.
        b->counter = -1;
        b->hasWindow = 0;
    }
    LONG value = ++b->counter;
    if (value == 0)
        b->firstPid = static_cast<int32_t>(getpid());
    m_impl->memory.unlock();
    return value;
}

LONG CSharedInstanceData::DecrementCounter()
{
    if (!m_impl->valid)
        return --m_impl->localCounter;
    m_impl->memory.lock();
    LONG value = --m_impl->Block()->counter;
    m_impl->memory.unlock();
    return value;
}

void CSharedInstanceData::SetMainWindow(HWND hwnd)
{
    m_impl->window = hwnd;
    if (m_impl->valid) {
        m_impl->memory.lock();
        m_impl->Block()->hasWindow = hwnd ? 1 : 0;
        m_impl->memory.unlock();
    }
    if (hwnd && !m_impl->poll && winimpl::ScreenAvailable()) {
        // Later copies are listened for while the pump runs.
        m_impl->poll = std::make_unique<QTimer>();
        QObject::connect(m_impl->poll.get(), &QTimer::timeout, [this] {
            Impl* impl = m_impl.get();
            // The poll runs later as a posted action, when this object may be gone. The weak
            // pointer is therefore tested before impl is touched, and the window is tested again
            // because it may have been cleared in the meantime.
            winimpl::PostAction([impl, this, alive = std::weak_ptr<int>(impl->alive)] {
                if (!alive.expired() && impl->window)
                    PollRequests();
            });
        });
        m_impl->poll->start(100);
    } else if (!hwnd) {
        m_impl->poll.reset();
    }
}

bool CSharedInstanceData::HasMainWindow() const
{
    if (!m_impl->valid)
        return false;
    m_impl->memory.lock();
    bool has = m_impl->Block()->hasWindow != 0;
    m_impl->memory.unlock();
    return has;
}

bool CSharedInstanceData::BringFirstToFront(const std::vector<std::string>& args)
{
    if (!m_impl->valid)
        return false;
    std::string packed;
    for (const std::string& a : args) {
        // Only whole arguments are packed, each with its NUL: "a.txt" and "-x" take 6 + 3 = 9
        // bytes. Packing stops at the first one that does not fit, so the order stays unbroken.
        if (packed.size() + a.size() + 1 > sizeof(SharedBlock::args))
            break; // what does not fit is not handed over
        packed += a;
        packed += '\0';
    }
    m_impl->memory.lock();
    SharedBlock* b = m_impl->Block();
    // The test and the write share one lock, so the window flag cannot change between them. The
    // block holds one set of arguments, and a new request overwrites the last.
    bool has = b->hasWindow != 0;
    if (has) {
        std::memcpy(b->args, packed.data(), packed.size());
        b->argsLength = static_cast<uint32_t>(packed.size());
        ++b->requestSerial;
    }
    m_impl->memory.unlock();
    return has;
}

void CSharedInstanceData::SetRequestHandler(std::function<void(const std::vector<std::string>&)> handler)
{
    m_impl->handler = std::move(handler);
}

int CSharedInstanceData::PollRequests()
{
    if (!m_impl->valid || !m_impl->window)
        return 0;
    std::vector<std::string> args;
    m_impl->memory.lock();
    SharedBlock* b = m_impl->Block();
    bool fresh = b->requestSerial != m_impl->seen;
    if (fresh) {
        m_impl->seen = b->requestSerial;
        // The length comes from shared memory, so it is capped at the size of args before anything
        // is read.
        uint32_t length = std::min<uint32_t>(b->argsLength, sizeof(SharedBlock::args));
        std::string packed(b->args, length);
        size_t start = 0;
        while (start < packed.size()) {
            size_t end = packed.find('\0', start);
            if (end == std::string::npos)
                end = packed.size();
            // Each NUL ends one argument, and an empty argument comes back as an empty string. For
            // the 9 bytes above, start goes 0, 6, 9 and the loop ends.
            args.push_back(packed.substr(start, end - start));
            start = end + 1;
        }
    }
    m_impl->memory.unlock();
    if (!fresh)
        return 0;
    // The window calls and the handler come after the unlock, so other copies are not held up
    // while they run.
    if (IsWindow(m_impl->window)) {
        if (IsIconic(m_impl->window))
            ShowWindow(m_impl->window, SW_RESTORE);
        SetForegroundWindow(m_impl->window);
    }
    if (m_impl->handler)
        m_impl->handler(args);
    return 1;
}
