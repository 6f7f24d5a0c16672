/*
 * Holds one replaceable set of callbacks for each link between the bars and the engines, in
 * function-local statics built on first use. Each setter swaps the new set in and hands back the
 * old one, so a caller can put it back later. The thru settings are not held here: they are read
 * from and written to the preferences.
 */
#include "midi/EngineLinks.h"

#include <utility>

#include "midi/CMidi.h"
#include "score/CPreferences.h"

namespace {

ShortMessageSender& Sender()
{
    static ShortMessageSender sender;
    return sender;
}

TransportEngine& Engine()
{
    static TransportEngine engine;
    return engine;
}

TransportDisplay& Display()
{
    static TransportDisplay display;
    return display;
}

ThruChoosers& Choosers()
{
    static ThruChoosers choosers;
    return choosers;
}

} // namespace

ThruChoosers SetThruChoosers(ThruChoosers choosers)
{
    return std::exchange(Choosers(), std::move(choosers));
}

const ThruChoosers& GetThruChoosers()
{
    return Choosers();
}

ShortMessageSender SetShortMessageSender(ShortMessageSender sender)
{
    return std::exchange(Sender(), std::move(sender));
}

void SendMidiShortMessage(int16_t port, uint8_t status, uint8_t data1, uint8_t data2)
{
    // An installed sender takes the message instead of the engine; with neither, the message is
    // dropped without a report.
    if (Sender()) {
        Sender()(port, status, data1, data2);
    } else if (CMidi* midi = GetMidi()) {
        midi->SendShort(port, status, data1, data2);
    }
}

TransportEngine SetTransportEngine(TransportEngine engine)
{
    return std::exchange(Engine(), std::move(engine));
}

const TransportEngine& GetTransportEngine()
{
    return Engine();
}

TransportDisplay SetTransportDisplay(TransportDisplay display)
{
    return std::exchange(Display(), std::move(display));
}

void RefreshTransportDisplay(unsigned code)
{
    if (Display()) {
        Display()(code);
    }
}

MidiThruSettings MidiThru()
{
    const CPreferences::Thru thru = GetPreferences().GetThru();
    return MidiThruSettings { thru.port, thru.channel, thru.patch };
}

void SetMidiThru(const MidiThruSettings& settings)
{
    // Starts from the stored block, so thru fields other than these three keep their values.
    CPreferences::Thru thru = GetPreferences().GetThru();
    thru.port = settings.port;
    thru.channel = settings.channel;
    thru.patch = settings.patch;
    GetPreferences().SetThru(thru);
}
