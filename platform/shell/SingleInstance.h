#pragma once
// The data every running copy of the program shares: an instance counter (-1 before the first copy counts
// itself in), whether the first copy has its main window, and a request box through which a later copy hands
// its command line to the first copy and asks it to come to the front.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/WinTypes.h"

class CSharedInstanceData {
public:
    // Attaches to the section named by key, making it (counter -1) when no copy has it yet.
    explicit CSharedInstanceData(const char* key);
    ~CSharedInstanceData();
    CSharedInstanceData(const CSharedInstanceData&) = delete;
    CSharedInstanceData& operator=(const CSharedInstanceData&) = delete;

    // False when the section could not be made; the counters then answer as for a first copy.
    bool IsValid() const;
    // Atomic across processes; answer the new value.
    LONG IncrementCounter();
    LONG DecrementCounter();
    // The first copy tells where its main window is (null: none); its requests are then taken in by the pump.
    void SetMainWindow(HWND hwnd);
    bool HasMainWindow() const;
    // A later copy: hands its arguments to the first copy and asks it to come forward. False without a first
    // copy's main window.
    bool BringFirstToFront(const std::vector<std::string>& args);
    // The first copy: what to do with a later copy's arguments (after its main window came to the front).
    void SetRequestHandler(std::function<void(const std::vector<std::string>&)> handler);
    // Takes in requests that arrived; answers how many. The pump does this on its own while a window is set.
    int PollRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
