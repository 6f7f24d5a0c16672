#pragma once
// The message queue and pump. Each thread that owns windows has one queue; PostMessage may be called from any
// thread and keeps the order of what one thread posts. Messages are handed out in this order: messages sent
// from other threads (run at once), posted and input messages in arrival order, WM_QUIT, WM_PAINT for a window
// with an invalid region, WM_TIMER for a timer that is due. Timers run on GetTickCount, so on the virtual
// clock in tests. Input is assigned to its window when it is taken from the queue: the capture window, the
// window under the mouse, or the focus window.

#include "platform/core/WinTypes.h"
#include "platform/win/WinDefs.h"
#include "platform/win/WinMessages.h"

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// Posting and sending. PostMessage to a null window posts a thread message to the calling thread.
// SendMessage to a window of another thread waits until that thread's pump has run it.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Taking messages. A null window takes messages of any window of the thread and thread messages;
// min = max = 0 takes every message. GetMessage waits and answers FALSE for WM_QUIT.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT minFilter, UINT maxFilter);
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT minFilter, UINT maxFilter, UINT removeFlags);
// Waits until the queue holds something to hand out.
BOOL WaitMessage();
// WM_KEYDOWN / WM_SYSKEYDOWN produce WM_CHAR / WM_SYSCHAR at the front of the queue; TRUE for a key message.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);

// The time and the screen position of the message last taken from the queue.
LONG GetMessageTime();
DWORD GetMessagePos();
// TRUE while the current message was sent from another thread.
BOOL InSendMessage();

// Message numbers shared by name (0xC000 to 0xFFFF); the same name gives the same number.
UINT RegisterWindowMessage(LPCSTR name);

// Window timers. With a null window the timer posts WM_TIMER to the thread (or calls proc) and its id is chosen
// here. Setting an existing id again restarts it with the new period.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Test support: the number of messages now queued for the calling thread (posted and input).
int QueuedMessageCount();
