// The ALSA sequencer side of the MIDI driver library. The program is one sequencer client "Brevano" with one queue
// (480 ticks per quarter) that times scheduled output, an output and an input port of its own that any program can
// connect to, and the other clients' subscribable ports as its devices. Input is stamped with the queue's tick by
// the sequencer and read on a thread of its own while an input is open. Without a sequencer there are no devices
// and the sync clock runs on the system tick count.
#include <alsa/asoundlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/PlatformInfo.h"
#include "platform/midi/DeviceNames.h"
#include "platform/midi/MidiBackend.h"
#include "platform/midi/MidiPortState.h"
#include "platform/midi/SoftClock.h"

std::string MidiBackendVersion()
{
    return snd_asoundlib_version();
}

namespace {

// Calls that answer an int give 0 for success and this for failure; calls that answer a handle do
// the reverse, with 0 as the failure.
constexpr int kFailed = 1;
// Handles count up from here, so none of them is 0, which stands for "no port" or "no clock".
constexpr DWORD kFirstHandle = 0x1000;
constexpr DWORD kResolution = 480;
// Microseconds per quarter note: 60,000,000 / 500,000 = 120 quarters a minute. At 480 ticks per
// quarter one tick lasts about 1.04 ms.
constexpr DWORD kDefaultTempo = 500000;
// Bounds what the encoder and decoder hold and the byte buffer in Receive. Outgoing system
// exclusive messages bypass the encoder, so this does not limit them.
constexpr size_t kEncoderSize = 512;
constexpr const char* kClientName = "Brevano";
constexpr const char* kOutPortName = "Brevano Out";
constexpr const char* kInPortName = "Brevano In";

// A missing sequencer is an ordinary case here, not worth the library's messages on stderr.
void QuietErrors(const char*, int, const char*, int, const char*, ...) {}

struct Device {
    std::string description;
    int client { -1 };
    int port { -1 };
    // Set for the program's own port, which works through subscriptions that others make: it is
    // never connected to on opening, and output goes to its subscribers, not to one address.
    bool ours { false };
};

// Public calls take m_lock and work on the open ports by handle; the reader thread takes the same
// lock to hand arriving events to the open inputs. Whether m_seq is null decides the mode: without
// it no port can be opened, and the sync calls fall back to m_soft. The private helpers take no
// lock of their own and, apart from those that start, stop or run the reader, expect the caller to
// hold m_lock once construction is over.
class AlsaBackend : public MidiBackend {
public:
    // With look false nothing is opened and the object stays without devices, but its software
    // clock still works. A sequencer that opens but cannot be set up is closed again and counts as
    // missing.
    explicit AlsaBackend(bool look = true) : m_looked(look)
    {
        if (!look)
            return;
        // Set before the open, since a failing open is what would print. The handler belongs to
        // the whole library, not to this object.
        snd_lib_error_set_handler(&QuietErrors);
        if (snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
            m_seq = nullptr;
            return;
        }
        if (!SetUp()) {
            snd_seq_close(m_seq);
            m_seq = nullptr;
            return;
        }
        Enumerate();
    }
    ~AlsaBackend() override
    {
        // The reader uses the sequencer, the decoder and the open inputs, so it must have ended
        // before any of them is freed.
        StopReader();
        if (m_encoder)
            snd_midi_event_free(m_encoder);
        if (m_decoder)
            snd_midi_event_free(m_decoder);
        if (m_seq)
            snd_seq_close(m_seq);
    }

    bool IsOpen() const { return m_seq != nullptr; }

    DWORD SystemState() override
    {
        if (!m_looked)
            return MIDI_SYSTEM_OFF;
        return m_seq ? MIDI_SYSTEM_PRESENT : MIDI_SYSTEM_MISSING;
    }
    bool OutputSounds(DWORD index) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_seq || index >= m_outputDevices.size())
            return false;
        const Device& device = m_outputDevices[index];
        if (!device.ours)
            return true;
        // Our own port sounds only through a program that subscribed to it (a synthesizer connected by hand).
        snd_seq_port_info_t* info = nullptr;
        if (snd_seq_port_info_malloc(&info) < 0)
            return false;
        // The read use of a port is the number of subscribers reading from it, so 0 means that
        // nobody listens. A failed query counts as silent too.
        const bool heard = snd_seq_get_port_info(m_seq, device.port, info) >= 0 &&
                           snd_seq_port_info_get_read_use(info) > 0;
        snd_seq_port_info_free(info);
        return heard;
    }

    // The device lists are filled during construction and not changed afterwards, which is why the
    // counts and descriptions are read without the lock. Looking for devices again later would
    // need locking here.
    DWORD OutputCount() override { return static_cast<DWORD>(m_outputDevices.size()); }
    DWORD InputCount() override { return static_cast<DWORD>(m_inputDevices.size()); }
    bool OutputDescription(DWORD index, char* text) override { return Describe(m_outputDevices, index, text); }
    bool InputDescription(DWORD index, char* text) override { return Describe(m_inputDevices, index, text); }

    DWORD OpenOutput(DWORD index, DWORD sync) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // A device can be open once per direction; a second open answers 0 until the first handle
        // is closed.
        if (!m_seq || index >= m_outputDevices.size() || IsDeviceOpen(m_outputs, index))
            return 0;
        m_outputs.emplace_back();
        m_outputs.back().handle = m_nextHandle++;
        m_outputs.back().index = index;
        m_outputs.back().sync = sync;
        return m_outputs.back().handle;
    }
    DWORD OpenInput(DWORD index, DWORD sync) override
    {
        std::unique_lock<std::mutex> guard(m_lock);
        if (!m_seq || index >= m_inputDevices.size() || IsDeviceOpen(m_inputs, index))
            return 0;
        const Device& device = m_inputDevices[index];
        // Another client's port delivers to us only after this subscription. If it is refused, no
        // entry is made, so there is nothing to undo.
        if (!device.ours && snd_seq_connect_from(m_seq, m_inPort, device.client, device.port) < 0)
            return 0;
        m_inputs.emplace_back();
        m_inputs.back().handle = m_nextHandle++;
        m_inputs.back().index = index;
        m_inputs.back().sync = sync;
        // Copied while the lock is held: after the unlock another thread may add or remove inputs,
        // and back() could be a different one.
        const DWORD handle = m_inputs.back().handle;
        // StartReader must not be called with m_lock held. StopReader keeps m_readerLock while it
        // waits for the reader to end, and the reader may be waiting for m_lock; holding one while
        // asking for the other would lock all three up.
        guard.unlock();
        StartReader();
        return handle;
    }
    int StartInput(DWORD input) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        OpenIn* in = FindInput(input);
        if (!in)
            return kFailed;
        // The input is given the present tick of its clock as its starting point, or 0 when that
        // clock is not running or the input has none.
        in->Start(IsSyncRunning(in->sync) ? ClockTick() : 0);
        return 0;
    }
    int StopInput(DWORD input) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        OpenIn* in = FindInput(input);
        if (!in)
            return kFailed;
        in->Stop();
        return 0;
    }
    int CloseInput(DWORD input) override
    {
        std::unique_lock<std::mutex> guard(m_lock);
        auto it = std::find_if(m_inputs.begin(), m_inputs.end(), [&](const OpenIn& i) { return i.handle == input; });
        if (it == m_inputs.end())
            return kFailed;
        const Device& device = m_inputDevices[it->index];
        if (!device.ours)
            snd_seq_disconnect_from(m_seq, m_inPort, device.client, device.port);
        m_inputs.erase(it);
        const bool last = m_inputs.empty();
        // The reader takes m_lock to deliver events, so joining it with the lock held would never
        // finish.
        guard.unlock();
        if (last)
            StopReader();
        return 0;
    }
    bool ReadInput(DWORD input, MIDIEVENT* event) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        OpenIn* in = FindInput(input);
        return in && in->Read(event);
    }

    // The time counts from the output's previous scheduled message, not from the clock's start:
    // times 480 and then 240 give ticks 480 and 720. A negative time, or an output whose clock is
    // not running, sends at once and leaves the running tick as it is.
    int Put(DWORD output, int32_t time, const BYTE* bytes, DWORD count) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        OpenOut* out = FindOutput(output);
        if (!out)
            return kFailed;
        m_activity |= MIDI_ACTIVITY_OUT;
        const bool scheduled = time >= 0 && IsSyncRunning(out->sync);
        unsigned int tick = 0;
        if (scheduled) {
            // Advanced before the message is looked at, so a tempo change, or a message that then
            // fails to encode, still moves the time on for those after it.
            out->previousTick += time;
            tick = static_cast<unsigned int>(out->previousTick);
        }
        // No MIDI message starts with 00, so it can mark a tempo change: 00 07 A1 20 gives
        // 0x07A120 = 500,000 microseconds per quarter.
        if (count == 4 && bytes[0] == 0) {
            const unsigned int tempo = (unsigned { bytes[1] } << 16) | (unsigned { bytes[2] } << 8) | bytes[3];
            return ChangeTempo(tempo, scheduled, tick) ? 0 : kFailed;
        }
        snd_seq_event_t event;
        if (!Encode(bytes, count, &event))
            return kFailed;
        Address(&event, m_outputDevices[out->index]);
        if (scheduled)
            snd_seq_ev_schedule_tick(&event, m_queue, 0, tick);
        else
            snd_seq_ev_set_direct(&event);
        return Output(&event) ? 0 : kFailed;
    }
    // Sends 32 messages past the queue, two for each of 16 channels; channel index 9, for example,
    // gets B9 78 00 and B9 7B 00. Events already scheduled stay in the queue and can sound
    // afterwards; stopping the clock is what removes them. A message that cannot be sent is passed
    // over, and the answer is still 0.
    int ResetOutput(DWORD output) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        OpenOut* out = FindOutput(output);
        if (!out)
            return kFailed;
        // Silence every channel: all sound off and all notes off.
        for (BYTE channel = 0; channel < 16; ++channel) {
            for (BYTE controller : { BYTE { 120 }, BYTE { 123 } }) {
                const BYTE message[3] = { static_cast<BYTE>(0xB0 | channel), controller, 0 };
                snd_seq_event_t event;
                if (Encode(message, 3, &event)) {
                    Address(&event, m_outputDevices[out->index]);
                    snd_seq_ev_set_direct(&event);
                    Output(&event);
                }
            }
        }
        return 0;
    }
    int CloseOutput(DWORD output) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it =
            std::find_if(m_outputs.begin(), m_outputs.end(), [&](const OpenOut& o) { return o.handle == output; });
        if (it == m_outputs.end())
            return kFailed;
        m_outputs.erase(it);
        // Inputs refer to their thru output by handle, so they are told when that handle goes
        // away.
        ForgetThruOutput(m_inputs, output);
        return 0;
    }

    DWORD OpenSync() override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_sync != 0)
            return 0; // one clock: the queue
        m_sync = m_nextHandle++;
        m_syncRunning = false;
        m_soft = SoftClock {};
        return m_sync;
    }
    // Changes the ticks per quarter and keeps the tempo. The queue takes both values together, so
    // the current tempo is passed along with the new resolution.
    int SetResolution(DWORD sync, DWORD ticksPerQuarter) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (sync == 0 || sync != m_sync || ticksPerQuarter == 0)
            return kFailed;
        if (!m_seq) {
            m_soft.SetResolution(ticksPerQuarter);
            return 0;
        }
        return SetQueueTempo(ticksPerQuarter, m_tempo) ? 0 : kFailed;
    }
    int SetTempo(DWORD sync, DWORD microsecondsPerQuarter) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (sync == 0 || sync != m_sync || microsecondsPerQuarter == 0)
            return kFailed;
        if (!m_seq) {
            m_soft.SetTempo(microsecondsPerQuarter);
            return 0;
        }
        return ChangeTempo(microsecondsPerQuarter, false, 0) ? 0 : kFailed;
    }
    int StartSync(DWORD sync) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (sync == 0 || sync != m_sync)
            return kFailed;
        if (m_seq) {
            // A start runs the queue from tick 0.
            snd_seq_start_queue(m_seq, m_queue, nullptr);
            // The start request only sits in the library's output buffer until it is drained.
            snd_seq_drain_output(m_seq);
        } else {
            m_soft.Start();
        }
        m_syncRunning = true;
        // Ticks begin again at 0, so the running positions must as well: an output left at 960
        // would otherwise place its next message two quarters late at 480 ticks per quarter. All
        // ports are reset, since there is only one clock.
        for (OpenOut& out : m_outputs)
            out.previousTick = 0;
        for (OpenIn& in : m_inputs)
            in.lastTick = 0;
        return 0;
    }
    int StopSync(DWORD sync) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (sync == 0 || sync != m_sync)
            return kFailed;
        StopClock();
        return 0;
    }
    int CloseSync(DWORD sync) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (sync == 0 || sync != m_sync)
            return kFailed;
        StopClock();
        // Frees the single clock for another OpenSync. Ports that still name the old handle are
        // not tied to the next clock, because handles are not reused; their output is then sent at
        // once.
        m_sync = 0;
        return 0;
    }
    DWORD Position(DWORD sync) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (sync == 0 || sync != m_sync)
            return 0;
        if (!m_seq)
            return static_cast<DWORD>(m_soft.Position());
        // A stopped queue answers with the tick noted when it stopped.
        return m_syncRunning ? QueueTick() : m_stoppedAt;
    }

    // Reads and clears in one step, so activity that the reader thread reports at the same moment
    // is either returned now or kept for the next call.
    DWORD TakeActivity() override { return m_activity.exchange(0); }
    int UpdateThru(DWORD input, DWORD output, DWORD mode, int channel, int transposition) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        OpenIn* in = FindInput(input);
        if (!in)
            return kFailed;
        in->SetThru(output, mode, channel, transposition);
        return 0;
    }

private:
    // Only open devices have an entry, with the index of their device.
    struct OpenOut : MidiOutputState {
        size_t index { 0 };
    };
    struct OpenIn : MidiInputState {
        size_t index { 0 };
    };

    // The order matters: the queue must exist before its tempo is set and before the input port
    // can name it for time stamps. On false the constructor closes the sequencer, which also gives
    // up the client's ports and queue, while the destructor frees a converter that was already
    // made.
    bool SetUp()
    {
        snd_seq_set_client_name(m_seq, kClientName);
        m_client = snd_seq_client_id(m_seq);
        m_queue = snd_seq_alloc_named_queue(m_seq, kClientName);
        if (m_client < 0 || m_queue < 0 || !SetQueueTempo(kResolution, kDefaultTempo))
            return false;
        m_outPort = snd_seq_create_simple_port(m_seq, kOutPortName, SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                               SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        snd_seq_port_info_t* info = nullptr;
        if (m_outPort < 0 || snd_seq_port_info_malloc(&info) < 0)
            return false;
        snd_seq_port_info_set_name(info, kInPortName);
        snd_seq_port_info_set_capability(info, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
        snd_seq_port_info_set_type(info, SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        // The sequencer stamps each arriving event with the queue's tick.
        snd_seq_port_info_set_timestamping(info, 1);
        snd_seq_port_info_set_timestamp_real(info, 0);
        snd_seq_port_info_set_timestamp_queue(info, m_queue);
        const int created = snd_seq_create_port(m_seq, info);
        m_inPort = snd_seq_port_info_get_port(info);
        snd_seq_port_info_free(info);
        if (created < 0)
            return false;
        return snd_midi_event_new(kEncoderSize, &m_encoder) >= 0 && snd_midi_event_new(kEncoderSize, &m_decoder) >= 0;
    }

    // Our own two ports first, then every other client's subscribable ports in client order.
    void Enumerate()
    {
        std::vector<Device> outputs { Device { kOutPortName, m_client, m_outPort, true } };
        std::vector<Device> inputs { Device { kInPortName, m_client, m_inPort, true } };
        snd_seq_client_info_t* client = nullptr;
        snd_seq_port_info_t* port = nullptr;
        if (snd_seq_client_info_malloc(&client) < 0 || snd_seq_port_info_malloc(&port) < 0) {
            snd_seq_client_info_free(client);
            // Without room for the queries the program's own two ports are still offered. Name is
            // what puts the lists in place, so both ways out go through it.
            Name(outputs, inputs);
            return;
        }
        constexpr unsigned int kWritable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
        constexpr unsigned int kReadable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
        // Starting from -1 makes the first query answer the lowest client; the port query below
        // works the same way.
        snd_seq_client_info_set_client(client, -1);
        while (snd_seq_query_next_client(m_seq, client) >= 0) {
            const int id = snd_seq_client_info_get_client(client);
            if (id == m_client || id == SND_SEQ_CLIENT_SYSTEM)
                continue;
            const std::string clientName = snd_seq_client_info_get_name(client);
            std::vector<Device> clientOutputs, clientInputs;
            snd_seq_port_info_set_client(port, id);
            snd_seq_port_info_set_port(port, -1);
            while (snd_seq_query_next_port(m_seq, port) >= 0) {
                const unsigned int caps = snd_seq_port_info_get_capability(port);
                if (caps & SND_SEQ_PORT_CAP_NO_EXPORT)
                    continue;
                const Device device { snd_seq_port_info_get_name(port), id, snd_seq_port_info_get_port(port), false };
                // Both bits are needed: a port that can be written but not subscribed to is left
                // out. A port with all four bits appears in both lists.
                if ((caps & kWritable) == kWritable)
                    clientOutputs.push_back(device);
                if ((caps & kReadable) == kReadable)
                    clientInputs.push_back(device);
            }
            // A client with one port of a kind is known by the client's name, several by their port names.
            for (auto* list : { &clientOutputs, &clientInputs }) {
                if (list->size() == 1)
                    list->front().description = clientName;
            }
            outputs.insert(outputs.end(), clientOutputs.begin(), clientOutputs.end());
            inputs.insert(inputs.end(), clientInputs.begin(), clientInputs.end());
        }
        snd_seq_port_info_free(port);
        snd_seq_client_info_free(client);
        Name(outputs, inputs);
    }
    // Makes the descriptions unique within each list and stores the lists. Outputs and inputs are
    // handled separately, so one description may stand in both.
    void Name(std::vector<Device>& outputs, std::vector<Device>& inputs)
    {
        for (auto* list : { &outputs, &inputs }) {
            std::vector<std::string> names;
            for (const Device& d : *list)
                names.push_back(d.description);
            const std::vector<std::string> unique = MakeDeviceDescriptions(names);
            for (size_t i = 0; i < list->size(); ++i)
                (*list)[i].description = unique[i];
        }
        m_outputDevices = std::move(outputs);
        m_inputDevices = std::move(inputs);
    }

    static bool Describe(const std::vector<Device>& devices, DWORD index, char* text)
    {
        if (index >= devices.size())
            return false;
        CopyDeviceDescription(devices[index].description, text);
        return true;
    }

    // The pointer leads into the vector of open ports, so it holds only while m_lock is kept and
    // no port is opened or closed.
    OpenOut* FindOutput(DWORD handle) { return FindMidiPortState(m_outputs, handle); }
    OpenIn* FindInput(DWORD handle) { return FindMidiPortState(m_inputs, handle); }
    template <class Open> static bool IsDeviceOpen(const std::vector<Open>& open, size_t index)
    {
        return std::any_of(open.begin(), open.end(), [&](const Open& o) { return o.index == index; });
    }
    // A port opened without a clock has sync 0, and so is never timed, even while the clock runs.
    bool IsSyncRunning(DWORD sync) const { return sync != 0 && sync == m_sync && m_syncRunning; }

    DWORD ClockTick() { return m_seq ? QueueTick() : static_cast<DWORD>(m_soft.Position()); }
    // Asks the sequencer for the queue's tick, so m_seq must be open. Answers 0 when the status
    // cannot be had, which a caller cannot tell from a queue at its start.
    DWORD QueueTick()
    {
        snd_seq_queue_status_t* status = nullptr;
        if (snd_seq_queue_status_malloc(&status) < 0)
            return 0;
        DWORD tick = 0;
        if (snd_seq_get_queue_status(m_seq, m_queue, status) >= 0)
            tick = snd_seq_queue_status_get_tick_time(status);
        snd_seq_queue_status_free(status);
        return tick;
    }
    bool SetQueueTempo(DWORD ticksPerQuarter, DWORD tempo)
    {
        snd_seq_queue_tempo_t* queueTempo = nullptr;
        if (snd_seq_queue_tempo_malloc(&queueTempo) < 0)
            return false;
        snd_seq_queue_tempo_set_ppq(queueTempo, static_cast<int>(ticksPerQuarter));
        snd_seq_queue_tempo_set_tempo(queueTempo, tempo);
        const bool done = snd_seq_set_queue_tempo(m_seq, m_queue, queueTempo) >= 0;
        snd_seq_queue_tempo_free(queueTempo);
        // Remembered only when the queue accepted them, because a later change of one value sends
        // the other from here.
        if (done) {
            m_resolution = ticksPerQuarter;
            m_tempo = tempo;
        }
        return done;
    }
    // A tempo change on the queue, at once or when the queue reaches the tick.
    bool ChangeTempo(unsigned int tempo, bool scheduled, unsigned int tick)
    {
        if (tempo == 0)
            return false;
        if (!m_seq) {
            if (scheduled)
                m_soft.ScheduleTempo(tick, tempo);
            else
                m_soft.SetTempo(tempo);
            return true;
        }
        if (!m_syncRunning)
            return SetQueueTempo(m_resolution, tempo);
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        snd_seq_ev_set_queue_tempo(&event, m_queue, tempo);
        snd_seq_ev_set_source(&event, m_outPort);
        if (scheduled)
            snd_seq_ev_schedule_tick(&event, m_queue, 0, tick);
        else
            snd_seq_ev_set_direct(&event);
        if (!Output(&event))
            return false;
        m_tempo = tempo;
        return true;
    }
    bool Encode(const BYTE* bytes, DWORD count, snd_seq_event_t* event)
    {
        snd_seq_ev_clear(event);
        if (bytes[0] == 0xF0) {
            // The event only points at the caller's bytes, so it must be output before they go;
            // Put does so before it returns.
            snd_seq_ev_set_sysex(event, count, const_cast<BYTE*>(bytes));
            return true;
        }
        // Forgets a half-finished message or a running status from an earlier call, which would
        // change how these bytes are read.
        snd_midi_event_reset_encode(m_encoder);
        const long used = snd_midi_event_encode(m_encoder, bytes, count, event);
        // An incomplete message uses up its bytes but yields no event, so both conditions are
        // checked.
        return used > 0 && event->type != SND_SEQ_EVENT_NONE;
    }
    void Address(snd_seq_event_t* event, const Device& device)
    {
        snd_seq_ev_set_source(event, m_outPort);
        if (device.ours)
            snd_seq_ev_set_subs(event);
        else
            snd_seq_ev_set_dest(event, device.client, device.port);
    }
    bool Output(snd_seq_event_t* event)
    {
        // Drained after each event so that direct messages leave at once; scheduled ones then wait
        // in the sequencer's queue, not in the library's buffer.
        return snd_seq_event_output(m_seq, event) >= 0 && snd_seq_drain_output(m_seq) >= 0;
    }
    // What is still scheduled is dropped.
    void StopClock()
    {
        if (!m_syncRunning)
            return;
        if (m_seq) {
            // Read before the queue stops, as Position answers this value from then on.
            m_stoppedAt = QueueTick();
            snd_seq_stop_queue(m_seq, m_queue, nullptr);
            snd_seq_drain_output(m_seq);
            snd_seq_drop_output(m_seq);
            snd_seq_remove_events_t* remove = nullptr;
            if (snd_seq_remove_events_malloc(&remove) >= 0) {
                snd_seq_remove_events_set_queue(remove, m_queue);
                // Note-offs too: the queue starts again from tick 0, where a leftover would sound at a wrong time.
                snd_seq_remove_events_set_condition(remove, SND_SEQ_REMOVE_OUTPUT);
                snd_seq_remove_events(m_seq, remove);
                snd_seq_remove_events_free(remove);
            }
        } else {
            m_soft.Stop();
        }
        m_syncRunning = false;
    }

    /// The input thread: runs while an input is open.
    void StartReader()
    {
        std::lock_guard<std::mutex> guard(m_readerLock);
        // One thread serves all open inputs, so a second open finds it running and leaves it. Each
        // run of the thread has its own pipe.
        if (m_reader.joinable() || pipe(m_wake) < 0)
            return;
        m_stopReader = false;
        m_reader = std::thread([this] { ReadLoop(); });
    }
    void StopReader()
    {
        std::lock_guard<std::mutex> guard(m_readerLock);
        if (!m_reader.joinable())
            return;
        // The flag is set before the byte is written, so the thread finds it set when the byte
        // wakes it. The poll has no time limit; without the byte it could sleep until the next
        // MIDI event.
        m_stopReader = true;
        const char byte = 0;
        (void)!write(m_wake[1], &byte, 1);
        m_reader.join();
        // Closed only after the join, since the thread polls the reading end until it leaves.
        close(m_wake[0]);
        close(m_wake[1]);
    }
    void ReadLoop()
    {
        const int count = snd_seq_poll_descriptors_count(m_seq, POLLIN);
        // One entry more than the sequencer needs: the last one is the wake pipe, and the check
        // for readable input below leaves it out.
        std::vector<pollfd> fds(static_cast<size_t>(std::max(count, 0)) + 1);
        snd_seq_poll_descriptors(m_seq, fds.data(), static_cast<unsigned int>(count), POLLIN);
        fds.back() = pollfd { m_wake[0], POLLIN, 0 };
        while (!m_stopReader) {
            // A poll that a signal interrupts is simply tried again. No lock is held while
            // waiting, so the other calls go on meanwhile.
            if (poll(fds.data(), fds.size(), -1) < 0)
                continue;
            if (m_stopReader)
                break;
            const bool readable = std::any_of(fds.begin(), fds.end() - 1, [](const pollfd& f) { return f.revents; });
            if (!readable)
                continue;
            // Readable, so the first read does not block; the rest come from what it buffered.
            std::lock_guard<std::mutex> guard(m_lock);
            do {
                snd_seq_event_t* event = nullptr;
                if (snd_seq_event_input(m_seq, &event) < 0 || !event)
                    break;
                Receive(*event);
            } while (snd_seq_event_input_pending(m_seq, 0) > 0);
        }
    }
    // Finds the open input an event belongs to, echoes it and keeps it for ReadInput. An input
    // opened for the sending port comes first; with that device and our own both open, its events
    // go to the device's input alone.
    void Receive(const snd_seq_event_t& event)
    {
        if (event.dest.port != m_inPort)
            return;
        OpenIn* in = nullptr;
        for (OpenIn& candidate : m_inputs) {
            const Device& device = m_inputDevices[candidate.index];
            if (!device.ours && device.client == event.source.client && device.port == event.source.port)
                in = &candidate;
        }
        if (!in) {
            // Anything else sent to our input port arrives through our own input device.
            for (OpenIn& candidate : m_inputs) {
                if (m_inputDevices[candidate.index].ours)
                    in = &candidate;
            }
        }
        if (!in)
            return;
        BYTE bytes[kEncoderSize];
        snd_midi_event_reset_decode(m_decoder);
        // Has the decoder write the status byte each time. With running status a repeated note-on
        // would come without one and be dropped below.
        snd_midi_event_no_status(m_decoder, 1);
        const long length = snd_midi_event_decode(m_decoder, bytes, sizeof bytes, const_cast<snd_seq_event_t*>(&event));
        // Events with no MIDI form give no bytes, and a piece that continues a long system
        // exclusive message may begin with a data byte; neither is passed on.
        if (length <= 0 || bytes[0] < 0x80)
            return;
        m_activity |= MIDI_ACTIVITY_IN;
        const BYTE status = bytes[0];
        const BYTE data1 = length > 1 ? bytes[1] : 0;
        const BYTE data2 = length > 2 ? bytes[2] : 0;
        // Comes before the check for a started input, so thru works as soon as the input is open.
        Thru(*in, status, data1, data2);
        // Messages longer than three bytes, such as system exclusive, count as activity but are
        // not kept.
        if (!in->started || length > 3)
            return;
        in->Keep(event.time.tick, status, data1, data2);
    }
    // Echoes a channel message at once to the thru output.
    void Thru(const OpenIn& in, BYTE status, BYTE data1, BYTE data2)
    {
        BYTE message[3];
        const DWORD length = in.ThruMessage(status, data1, data2, message);
        OpenOut* out = length != 0 ? FindOutput(in.thruOutput) : nullptr;
        if (!out)
            return;
        snd_seq_event_t echo;
        if (!Encode(message, length, &echo))
            return;
        Address(&echo, m_outputDevices[out->index]);
        snd_seq_ev_set_direct(&echo);
        Output(&echo);
        m_activity |= MIDI_ACTIVITY_OUT;
    }

    // Guards the open ports, the clock's state and the use of the sequencer and its converters.
    std::mutex m_lock;
    bool m_looked { true };
    snd_seq_t* m_seq { nullptr };
    snd_midi_event_t* m_encoder { nullptr };
    snd_midi_event_t* m_decoder { nullptr };
    int m_client { -1 };
    int m_queue { -1 };
    int m_outPort { -1 };
    int m_inPort { -1 };
    std::vector<Device> m_outputDevices;
    std::vector<Device> m_inputDevices;
    std::vector<OpenOut> m_outputs;
    std::vector<OpenIn> m_inputs;
    DWORD m_nextHandle { kFirstHandle };
    DWORD m_sync { 0 };
    bool m_syncRunning { false };
    // The queue's tick at the last stop. The software clock does not use it.
    DWORD m_stoppedAt { 0 };
    DWORD m_resolution { kResolution };
    DWORD m_tempo { kDefaultTempo };
    SoftClock m_soft;
    std::atomic<DWORD> m_activity { 0 };

    // Guards the thread and its pipe. Never taken while m_lock is held, as StopReader waits under
    // it for a thread that needs m_lock.
    std::mutex m_readerLock;
    std::thread m_reader;
    std::atomic<bool> m_stopReader { false };
    int m_wake[2] { -1, -1 };
};

} // namespace

std::shared_ptr<MidiBackend> MakeSystemMidiBackend()
{
    return std::make_shared<AlsaBackend>();
}

// The same class without a sequencer, which reports itself as switched off and not as missing.
std::shared_ptr<MidiBackend> MakeNoMidiBackend()
{
    return std::make_shared<AlsaBackend>(false);
}

bool IsSystemMidiAvailable()
{
    // A whole backend is made for the question, with ports and device list, and it is closed again
    // on return; the current backend is not touched.
    AlsaBackend probe;
    return probe.IsOpen();
}
