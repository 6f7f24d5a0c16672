/*
 * Keeps the program's replaceable MIDI and transport hooks, one instance of each, behind setters
 * and getters. Each lives in a function-local static, built on first use, so a setter works even
 * during another file's static initialization.
 */
#include "app/EngineLinks.h"

#include <utility>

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

ThruChoosers& Choosers()
{
    static ThruChoosers choosers;
    return choosers;
}

} // namespace

ThruChoosers SetThruChoosers(ThruChoosers choosers)
{
    // The previous choosers go back to the caller, who can reinstall them later.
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
    // With no sender installed, the message is dropped silently.
    if (Sender())
        Sender()(port, status, data1, data2);
}

TransportEngine SetTransportEngine(TransportEngine engine)
{
    return std::exchange(Engine(), std::move(engine));
}

const TransportEngine& GetTransportEngine()
{
    return Engine();
}

MidiThruSettings& MidiThru()
{
    static MidiThruSettings settings;
    return settings;
}
