#pragma once

#include "PString.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

// The fixed-size records the client and the game server exchange over UDP.
// Their in-memory layout is the wire layout (little-endian, natural
// alignment); every offset is checked below so a compiler or edit that moves
// a field fails the build instead of garbling the protocol.
namespace corvanth::wire {

static_assert(std::endian::native == std::endian::little,
              "records are copied to and from the wire as they lie in memory");

// The state of one entity, 140 bytes.
struct EntityRecord {
    std::int32_t messageId = 0;
    PString<16> name;
    std::int32_t kind = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    PString<16> note;
    std::int32_t level = 0;
    std::int32_t experience = 0;
    std::int32_t life = 0;
    std::int32_t stamina = 0;
    std::int32_t gold = 0;
    std::int32_t weapon = 0;
    std::int32_t weaponDurability = 0;
    std::int32_t clothes = 0;
    std::int32_t clothesDurability = 0;
    PString<16> leader;
    std::int32_t direction = 0;
    std::int32_t action = 0;
    std::int32_t moveSpeed = 0;
    std::int32_t animRate = 0;
    std::int32_t timeToLive = 0;
    std::int32_t petId = 0;
    std::int32_t camp = 0;
};

// A request, also sent back by the server as a reply; 84 bytes.
struct ActionMessage {
    std::int32_t messageId = 0;
    PString<16> account;
    PString<32> digest;
    PString<4> command;
    std::int32_t number = 0;
    PString<16> text;
};

// Log in, report position once a second, log out; 96 bytes.
struct LoginMessage {
    std::int32_t messageId = 0;
    PString<16> account;
    PString<32> digest;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t direction = 0;
    std::int32_t action = 0;
    PString<16> text;
    PString<4> command;
};

// A chat line in either direction; also each entry of the chat history; 184 bytes.
struct ChatMessage {
    std::int32_t messageId = 0;
    PString<8> channel;
    PString<32> digest;
    PString<16> sender;
    PString<16> target;
    PString<100> body;
};

// The whole bag of one account; 424 bytes.
struct BagMessage {
    std::int32_t messageId = 0;
    PString<16> account;
    std::array<std::int32_t, 100> items = {};
};

static_assert(sizeof(EntityRecord) == 140);
static_assert(offsetof(EntityRecord, name) == 4);
static_assert(offsetof(EntityRecord, kind) == 24);
static_assert(offsetof(EntityRecord, x) == 28);
static_assert(offsetof(EntityRecord, y) == 32);
static_assert(offsetof(EntityRecord, note) == 36);
static_assert(offsetof(EntityRecord, level) == 56);
static_assert(offsetof(EntityRecord, experience) == 60);
static_assert(offsetof(EntityRecord, life) == 64);
static_assert(offsetof(EntityRecord, stamina) == 68);
static_assert(offsetof(EntityRecord, gold) == 72);
static_assert(offsetof(EntityRecord, weapon) == 76);
static_assert(offsetof(EntityRecord, weaponDurability) == 80);
static_assert(offsetof(EntityRecord, clothes) == 84);
static_assert(offsetof(EntityRecord, clothesDurability) == 88);
static_assert(offsetof(EntityRecord, leader) == 92);
static_assert(offsetof(EntityRecord, direction) == 112);
static_assert(offsetof(EntityRecord, action) == 116);
static_assert(offsetof(EntityRecord, moveSpeed) == 120);
static_assert(offsetof(EntityRecord, animRate) == 124);
static_assert(offsetof(EntityRecord, timeToLive) == 128);
static_assert(offsetof(EntityRecord, petId) == 132);
static_assert(offsetof(EntityRecord, camp) == 136);

static_assert(sizeof(ActionMessage) == 84);
static_assert(offsetof(ActionMessage, account) == 4);
static_assert(offsetof(ActionMessage, digest) == 21);
static_assert(offsetof(ActionMessage, command) == 54);
static_assert(offsetof(ActionMessage, number) == 60);
static_assert(offsetof(ActionMessage, text) == 64);

static_assert(sizeof(LoginMessage) == 96);
static_assert(offsetof(LoginMessage, account) == 4);
static_assert(offsetof(LoginMessage, digest) == 21);
static_assert(offsetof(LoginMessage, x) == 56);
static_assert(offsetof(LoginMessage, y) == 60);
static_assert(offsetof(LoginMessage, direction) == 64);
static_assert(offsetof(LoginMessage, action) == 68);
static_assert(offsetof(LoginMessage, text) == 72);
static_assert(offsetof(LoginMessage, command) == 89);

static_assert(sizeof(ChatMessage) == 184);
static_assert(offsetof(ChatMessage, channel) == 4);
static_assert(offsetof(ChatMessage, digest) == 13);
static_assert(offsetof(ChatMessage, sender) == 46);
static_assert(offsetof(ChatMessage, target) == 63);
static_assert(offsetof(ChatMessage, body) == 80);

static_assert(sizeof(BagMessage) == 424);
static_assert(offsetof(BagMessage, account) == 4);
static_assert(offsetof(BagMessage, items) == 24);

template <typename T>
concept WireRecord = std::is_trivially_copyable_v<T> &&
    (std::is_same_v<T, EntityRecord> || std::is_same_v<T, ActionMessage> ||
     std::is_same_v<T, LoginMessage> || std::is_same_v<T, ChatMessage> ||
     std::is_same_v<T, BagMessage>);

// Reads a record from a datagram.  Only a datagram of exactly the record's
// size decodes; anything else gives nothing.
template <WireRecord T>
std::optional<T> decode(std::span<const std::uint8_t> datagram)
{
    if (datagram.size() != sizeof(T))
        return std::nullopt;
    T record;
    std::memcpy(&record, datagram.data(), sizeof(T));
    return record;
}

// The padding gaps of each record, [begin, end) in bytes.  They carry
// nothing, and are sent as zeros so that equal records give equal bytes.
struct Gap {
    std::size_t begin, end;
};
template <WireRecord T>
constexpr auto paddingOf()
{
    if constexpr (std::is_same_v<T, EntityRecord>)
        return std::array<Gap, 3>{{{21, 24}, {53, 56}, {109, 112}}};
    else if constexpr (std::is_same_v<T, ActionMessage>)
        return std::array<Gap, 2>{{{59, 60}, {81, 84}}};
    else if constexpr (std::is_same_v<T, LoginMessage>)
        return std::array<Gap, 2>{{{54, 56}, {94, 96}}};
    else if constexpr (std::is_same_v<T, ChatMessage>)
        return std::array<Gap, 1>{{{181, 184}}};
    else
        return std::array<Gap, 1>{{{21, 24}}};
}

template <WireRecord T>
std::array<std::uint8_t, sizeof(T)> encode(const T &record)
{
    std::array<std::uint8_t, sizeof(T)> out;
    std::memcpy(out.data(), &record, sizeof(T));
    for (const Gap gap : paddingOf<T>())
        std::memset(out.data() + gap.begin, 0, gap.end - gap.begin);
    return out;
}

// The message id of any datagram: its first 32-bit integer, or 0 for a
// datagram too short to carry one.
std::int32_t messageIdOf(std::span<const std::uint8_t> datagram);

// Writes a message id into the first four bytes of a record.
template <WireRecord T>
void setMessageId(T &record, std::int32_t id)
{
    record.messageId = id;
}

}  // namespace corvanth::wire
