// Feeds arbitrary frames to the Engine.IO / Socket.IO decoders: they must never crash or throw,
// and whatever they accept must encode to a packet that decodes the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/net/SocketIoPacket.h"

using namespace eng::sio;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void roundTrip(const SioPacket& p) {
    auto again = decodeSio(encodeSio(p));
    check(again.has_value());
    check(again->type == p.type && again->nsp == p.nsp && again->ackId == p.ackId &&
          again->attachments == p.attachments && again->hasData() == p.hasData());
    if (p.hasData()) check(again->data == p.data);
    if (p.type == SioType::Event) {
        (void)p.eventName();
        (void)p.eventArgs();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view frame(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto eio = decodeEio(frame, &error)) {
        check(encodeEio(eio->type, eio->data) == frame);
        if (eio->type == EioType::Open) (void)decodeOpen(eio->data, &error);
        if (eio->type == EioType::Message)
            if (auto p = decodeSio(eio->data, &error)) roundTrip(*p);
    } else {
        check(!error.empty());
    }
    if (auto p = decodeSio(frame, &error)) roundTrip(*p);
    return 0;
}
