/*
 * Stands in for MIDI hardware with named devices that exist only in memory: sends are recorded
 * instead of played, and input comes from VirtualMidiInject. Driver calls reach the backend
 * through the MidiBackend interface, while the VirtualMidi functions reach the most recently made
 * one through Last(). Sends and received events are timed by the SoftClock whose handle the port
 * was opened with. Opening, starting, stopping and settings calls leave a line in the call log,
 * and output goes to a separate list of sends.
 */
#include "platform/midi/VirtualMidi.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include "platform/kernel/Kernel.h"
#include "platform/midi/DeviceNames.h"
#include "platform/midi/MidiBackend.h"
#include "platform/midi/MidiPortState.h"
#include "platform/midi/SoftClock.h"

namespace {

constexpr int kVirtualMidiFailed = 1;
// Above the 32 that handles must exceed, and 0 stays free to mean failure. Outputs, inputs and
// clocks draw from the same counter, so a handle of one kind does not match another kind.
constexpr DWORD kVirtualMidiFirstHandle = 0x1000;

// One mutex guards the ports, the clocks and both logs. Public methods take it and private helpers
// expect it to be held already; std::mutex is not recursive, so code under the lock must not call
// a public method. The counts and descriptions go without it because the device lists and names do
// not change after construction.
class VirtualBackend : public MidiBackend {
public:
    // Creates the slots once, in the given order. The vectors are not resized later, so a slot's
    // index names its device for the backend's whole life and is what a recorded send stores.
    VirtualBackend(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs)
    {
        for (const std::string& name : MakeDeviceDescriptions(outputs)) {
            m_outputs.emplace_back();
            m_outputs.back().name = name;
        }
        for (const std::string& name : MakeDeviceDescriptions(inputs)) {
            m_inputs.emplace_back();
            m_inputs.back().name = name;
        }
    }

    DWORD OutputCount() override { return static_cast<DWORD>(m_outputs.size()); }
    DWORD InputCount() override { return static_cast<DWORD>(m_inputs.size()); }
    bool OutputDescription(DWORD index, char* text) override { return Describe(m_outputs, index, text); }
    bool InputDescription(DWORD index, char* text) override { return Describe(m_inputs, index, text); }

    DWORD OpenOutput(DWORD index, DWORD sync) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        DWORD handle = 0;
        // A device opens once at a time: a second open finds a handle in the slot and answers 0.
        // The sync handle is stored unchecked and looked up when a send needs it.
        if (index < m_outputs.size() && m_outputs[index].handle == 0) {
            handle = NewHandle();
            m_outputs[index].handle = handle;
            m_outputs[index].sync = sync;
            m_outputs[index].previousTick = 0;
        }
        // Recorded for failed opens too, with 0 as the result.
        Call("OpenMidiOut", { index, sync }, handle);
        return handle;
    }
    DWORD OpenInput(DWORD index, DWORD sync) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        DWORD handle = 0;
        if (index < m_inputs.size() && m_inputs[index].handle == 0) {
            handle = NewHandle();
            Input& in = m_inputs[index];
            in.handle = handle;
            in.sync = sync;
            // The slot may hold leftovers from an earlier opening. The thru channel and
            // transposition can stay, since they have no effect until SetThru writes all four
            // settings.
            in.started = false;
            in.received.clear();
            in.thruOutput = 0;
            in.thruMode = 0;
        }
        Call("OpenMidiIn", { index, sync }, handle);
        return handle;
    }
    int StartInput(DWORD input) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Input* in = FindInput(input);
        Call("StartMidiIn", { input }, in ? 0 : kVirtualMidiFailed);
        if (!in)
            return kVirtualMidiFailed;
        // The first delta counts from now.
        SoftClock* clock = FindClock(in->sync);
        // With no clock, both this start and later arrivals are stamped 0, so received events have
        // delta 0.
        in->Start(clock ? clock->Position() : 0);
        return 0;
    }
    int StopInput(DWORD input) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Input* in = FindInput(input);
        Call("StopMidiIn", { input }, in ? 0 : kVirtualMidiFailed);
        if (!in)
            return kVirtualMidiFailed;
        in->Stop();
        return 0;
    }
    int CloseInput(DWORD input) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Input* in = FindInput(input);
        Call("CloseMidiIn", { input }, in ? 0 : kVirtualMidiFailed);
        if (!in)
            return kVirtualMidiFailed;
        // Clearing the handle frees the slot for the next open, and Stop discards events that were
        // not read.
        in->handle = 0;
        in->Stop();
        return 0;
    }
    bool ReadInput(DWORD input, MIDIEVENT* event) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Input* in = FindInput(input);
        return in && in->Read(event);
    }

    int Put(DWORD output, int32_t time, const BYTE* bytes, DWORD count) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The test for 0 keeps output 0 from matching a closed slot. The iterator also yields the
        // device index for the record. An unknown handle returns before the activity bit is set
        // and leaves no trace in either log.
        auto it = std::find_if(m_outputs.begin(), m_outputs.end(),
                               [&](const Output& o) { return o.handle != 0 && o.handle == output; });
        if (it == m_outputs.end())
            return kVirtualMidiFailed;
        m_activity |= MIDI_ACTIVITY_OUT;
        VirtualMidiSend send;
        send.output = static_cast<int>(it - m_outputs.begin());
        send.delta = time;
        send.bytes.assign(bytes, bytes + count);
        // Four bytes starting with 0 are a tempo change, whichever call sent them: 00 07 A1 20
        // gives 0x07A120, or 500000 microseconds per quarter.
        const bool tempo = count == 4 && bytes[0] == 0;
        const DWORD microseconds = tempo ? (DWORD { bytes[1] } << 16) | (DWORD { bytes[2] } << 8) | bytes[3] : 0;
        SoftClock* clock = FindClock(it->sync);
        // These sends carry a time in milliseconds instead of a tick and leave previousTick alone,
        // so the next timed delta still adds to the last timed send.
        if (time < 0 || !clock || !clock->IsRunning()) {
            send.atOnce = true;
            send.ms = GetTickCount();
            if (tempo && clock)
                clock->SetTempo(microseconds);
        } else {
            // Deltas of 0, 240 and 240 after a clock start land on ticks 0, 240 and 480. A tempo
            // change takes its place in the same sequence, so its delta moves later sends as well.
            it->previousTick += time;
            send.tick = it->previousTick;
            if (tempo)
                clock->ScheduleTempo(send.tick, microseconds);
        }
        m_sends.push_back(std::move(send));
        return 0;
    }
    // Only the call log shows a reset: recorded sends, the running tick and the clock stay as they
    // are.
    int ResetOutput(DWORD output) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const bool open = FindOutput(output) != nullptr;
        Call("ResetMidiOut", { output }, open ? 0 : kVirtualMidiFailed);
        return open ? 0 : kVirtualMidiFailed;
    }
    int CloseOutput(DWORD output) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Output* out = FindOutput(output);
        Call("CloseMidiOut", { output }, out ? 0 : kVirtualMidiFailed);
        if (!out)
            return kVirtualMidiFailed;
        out->handle = 0;
        // Clears the handle from inputs that echo here. The slot keeps its sync handle, through
        // which StopClock matches sends to their clock, even when the output is already closed.
        ForgetThruOutput(m_inputs, output);
        return 0;
    }

    DWORD OpenSync() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const DWORD handle = NewHandle();
        // Each call adds another clock, which stands at 0 until StartSync.
        m_clocks[handle] = SoftClock {};
        Call("OpenSync", {}, handle);
        return handle;
    }
    int SetResolution(DWORD sync, DWORD ticksPerQuarter) override
    {
        return OnClock("SetResolution", sync, ticksPerQuarter, [&](SoftClock& c) { c.SetResolution(ticksPerQuarter); });
    }
    int SetTempo(DWORD sync, DWORD microsecondsPerQuarter) override
    {
        return OnClock("SetTempo", sync, microsecondsPerQuarter,
                       [&](SoftClock& c) { c.SetTempo(microsecondsPerQuarter); });
    }
    int StartSync(DWORD sync) override
    {
        // The -1 means there is no argument to log. Ports on this clock go back to 0 along with
        // it; otherwise sends would add to ticks of the previous run, and Keep would give delta 0
        // until the clock passed the old lastTick.
        return OnClock("StartSync", sync, -1, [&](SoftClock& c) {
            c.Start();
            for (Output& out : m_outputs) {
                if (out.sync == sync)
                    out.previousTick = 0;
            }
            for (Input& in : m_inputs) {
                if (in.sync == sync)
                    in.lastTick = 0;
            }
        });
    }
    int StopSync(DWORD sync) override
    {
        return OnClock("StopSync", sync, -1, [&](SoftClock& c) { StopClock(sync, c); });
    }
    int CloseSync(DWORD sync) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_clocks.find(sync);
        Call("CloseSync", { sync }, it != m_clocks.end() ? 0 : kVirtualMidiFailed);
        if (it == m_clocks.end())
            return kVirtualMidiFailed;
        // Stopping comes before erasing, because StopClock works on the clock that the iterator
        // refers to. Ports keep the old handle, which FindClock no longer finds, so their later
        // sends go out at once.
        StopClock(sync, it->second);
        m_clocks.erase(it);
        return 0;
    }
    DWORD Position(DWORD sync) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        SoftClock* clock = FindClock(sync);
        // An unknown clock answers 0, the same as one that has just started.
        return clock ? static_cast<DWORD>(clock->Position()) : 0;
    }

    DWORD TakeActivity() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Reads and clears in one step under the lock, so a bit is reported once and none set in
        // between is lost.
        return std::exchange(m_activity, 0);
    }
    int UpdateThru(DWORD input, DWORD output, DWORD mode, int channel, int transposition) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Input* in = FindInput(input);
        Call("UpdateMidiThru", { input, output, mode, static_cast<int64_t>(channel), transposition },
             in ? 0 : kVirtualMidiFailed);
        if (!in)
            return kVirtualMidiFailed;
        // The output handle is not checked here. Thru looks it up for each message, so an output
        // that is not open simply gets no echo.
        in->SetThru(output, mode, channel, transposition);
        return 0;
    }

    bool Inject(int index, BYTE status, BYTE data1, BYTE data2)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (index < 0 || static_cast<size_t>(index) >= m_inputs.size() || m_inputs[index].handle == 0)
            return false;
        Input& in = m_inputs[index];
        m_activity |= MIDI_ACTIVITY_IN;
        // Thru comes before the started test, so an open input echoes and reports activity even
        // while it is not started. The false that follows means only that the event was not kept.
        Thru(in, status, data1, data2);
        if (!in.started)
            return false;
        SoftClock* clock = FindClock(in.sync);
        in.Keep(clock ? clock->Position() : 0, status, data1, data2);
        return true;
    }
    std::vector<VirtualMidiSend> Sends()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Returns a copy made under the lock, so the caller can walk it while other threads go on
        // sending.
        return m_sends;
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }
    void ClearLog()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_sends.clear();
        m_calls.clear();
    }
    int OpenCount()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Clocks count along with ports: one clock, two open outputs and one open input give 4.
        // Closing everything brings it back to 0.
        int count = static_cast<int>(m_clocks.size());
        for (const Output& out : m_outputs)
            count += out.handle != 0;
        for (const Input& in : m_inputs)
            count += in.handle != 0;
        return count;
    }

private:
    // Every device has a slot, open or not.
    struct Output : MidiOutputState {
        std::string name;
    };
    struct Input : MidiInputState {
        std::string name;
    };

    template <class Device> static bool Describe(const std::vector<Device>& devices, DWORD index, char* text)
    {
        if (index >= devices.size())
            return false;
        CopyDeviceDescription(devices[index].name, text);
        return true;
    }
    DWORD NewHandle() { return m_nextHandle++; }
    Output* FindOutput(DWORD handle) { return FindMidiPortState(m_outputs, handle); }
    Input* FindInput(DWORD handle) { return FindMidiPortState(m_inputs, handle); }
    // A sync of 0 finds nothing, since handles start higher. The pointer holds until that clock is
    // erased; adding other clocks to the map does not move it.
    SoftClock* FindClock(DWORD sync)
    {
        auto it = m_clocks.find(sync);
        return it == m_clocks.end() ? nullptr : &it->second;
    }
    // Shared frame of the clock calls: looks up the clock, logs the call, then runs the action
    // with the lock held. An unknown handle is logged as failed and the action is skipped. A
    // negative argument is left out of the log line.
    template <class Action> int OnClock(const char* name, DWORD sync, int64_t argument, Action action)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        SoftClock* clock = FindClock(sync);
        std::vector<int64_t> arguments { sync };
        if (argument >= 0)
            arguments.push_back(argument);
        Call(name, arguments, clock ? 0 : kVirtualMidiFailed);
        if (!clock)
            return kVirtualMidiFailed;
        action(*clock);
        return 0;
    }
    // What the clock had not reached yet is never played.
    void StopClock(DWORD sync, SoftClock& clock)
    {
        // A clock that already stands leaves the records untouched, so stopping twice or closing
        // after a stop marks nothing further.
        if (!clock.IsRunning())
            return;
        const int64_t position = clock.Position();
        clock.Stop();
        for (VirtualMidiSend& send : m_sends) {
            const Output& out = m_outputs[static_cast<size_t>(send.output)];
            if (!send.atOnce && !send.dropped && out.sync == sync && send.tick > position)
                send.dropped = true;
        }
    }
    // Echoes a channel message at once to the thru output.
    void Thru(const Input& in, BYTE status, BYTE data1, BYTE data2)
    {
        BYTE message[3];
        const DWORD length = in.ThruMessage(status, data1, data2, message);
        // A length of 0 means the message bytes were not filled in, so the output is not even
        // looked up.
        Output* out = length != 0 ? FindOutput(in.thruOutput) : nullptr;
        if (!out)
            return;
        VirtualMidiSend send;
        // The slots lie in one contiguous vector, so the pointer difference is the device index.
        send.output = static_cast<int>(out - m_outputs.data());
        send.atOnce = true;
        send.ms = GetTickCount();
        send.delta = -1;
        send.bytes.assign(message, message + length);
        m_sends.push_back(std::move(send));
        m_activity |= MIDI_ACTIVITY_OUT;
    }
    // Writes the name, the arguments and the result in decimal. Opening a clock and then output 0
    // on it in a new backend gives "OpenSync -> 4096" and "OpenMidiOut 0 4096 -> 4097".
    void Call(const char* name, const std::vector<int64_t>& arguments, int64_t result)
    {
        std::ostringstream text;
        text << name;
        for (int64_t a : arguments)
            text << ' ' << a;
        text << " -> " << result;
        m_calls.push_back(text.str());
    }

    std::mutex m_lock;
    std::vector<Output> m_outputs;
    std::vector<Input> m_inputs;
    std::map<DWORD, SoftClock> m_clocks;
    DWORD m_nextHandle { kVirtualMidiFirstHandle };
    DWORD m_activity { 0 };
    std::vector<VirtualMidiSend> m_sends;
    std::vector<std::string> m_calls;
};

std::mutex g_lastLock;
// Weak, so that it does not keep a replaced backend alive. Once the last user lets go, Last()
// answers null and the functions below return empty results.
std::weak_ptr<VirtualBackend> g_last;

std::shared_ptr<VirtualBackend> Last()
{
    std::lock_guard<std::mutex> guard(g_lastLock);
    return g_last.lock();
}

std::shared_ptr<VirtualBackend> Make(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs)
{
    auto backend = std::make_shared<VirtualBackend>(outputs, inputs);
    // Taken after construction and released on return, before UseVirtualMidi calls SetMidiBackend.
    // Backend() may already hold the driver's lock when it gets here, so this lock must not be
    // held while taking that one.
    std::lock_guard<std::mutex> guard(g_lastLock);
    g_last = backend;
    return backend;
}

std::vector<std::string> SplitNames(const std::string& text)
{
    std::vector<std::string> names;
    std::string name;
    std::istringstream stream(text);
    while (std::getline(stream, name, ','))
        if (!name.empty())
            names.push_back(name);
    return names;
}

} // namespace

void UseVirtualMidi(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs)
{
    SetMidiBackend(Make(outputs, inputs));
}

// Reads "virtual:A,B/C" as outputs A and B and input C. Plain "virtual" is accepted with no
// devices, and without a slash there are no inputs. Null tells the caller that the setting is not
// for the virtual device.
std::shared_ptr<MidiBackend> MakeVirtualMidiFromSetting(const char* setting)
{
    const std::string text = setting ? setting : "";
    const std::string prefix = "virtual";
    if (text.compare(0, prefix.size(), prefix) != 0)
        return nullptr;
    std::string rest = text.substr(prefix.size());
    // Rejects longer words such as "virtually", where the prefix is not followed by a colon.
    if (!rest.empty() && rest[0] != ':')
        return nullptr;
    if (!rest.empty())
        rest.erase(0, 1);
    const size_t slash = rest.find('/');
    const std::vector<std::string> outputs = SplitNames(rest.substr(0, slash));
    const std::vector<std::string> inputs =
        slash == std::string::npos ? std::vector<std::string> {} : SplitNames(rest.substr(slash + 1));
    return Make(outputs, inputs);
}

// Goes straight to the backend made last, not through the driver. False also covers a missing
// backend, an index out of range and an input that is closed or not started.
bool VirtualMidiInject(int input, BYTE status, BYTE data1, BYTE data2)
{
    auto backend = Last();
    return backend && backend->Inject(input, status, data1, data2);
}

std::vector<VirtualMidiSend> VirtualMidiSends()
{
    auto backend = Last();
    return backend ? backend->Sends() : std::vector<VirtualMidiSend> {};
}

std::vector<std::string> VirtualMidiCalls()
{
    auto backend = Last();
    return backend ? backend->Calls() : std::vector<std::string> {};
}

void VirtualMidiClearLog()
{
    if (auto backend = Last())
        backend->ClearLog();
}

int VirtualMidiOpenCount()
{
    auto backend = Last();
    return backend ? backend->OpenCount() : 0;
}
