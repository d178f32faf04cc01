#pragma once

#include "EntityTable.h"
#include "Settings.h"

#include <wire/MessageIds.h>
#include <wire/Records.h>

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TEnemy3;
class TEnemy4;
class TEnemy5;
class Tx_Sprite;
class Tapple;
class Therr;
class Twqcf;
class TPlayerSprite;
class Tmaxapple;

namespace corvanth {

// The client's whole game model: the session, the transport counters, the
// entity tables, the bag, the chat history and the grids.  One object made at
// start-up and handed by reference to every part of the client that reads or
// changes the world, all on the GUI thread.
struct WorldState {
    static constexpr const char *clientVersionText = "20131111_0";

    WorldState();

    // Session and connection.
    ServerEndpoint serverAddress;
    QString clientVersion = QString::fromLatin1(clientVersionText);
    wire::SendCopies sendCopies;
    wire::MessageIdTable messageIdTable;
    std::int32_t silenceTicks = 0;
    wire::PString<16> accountName;
    QString passwordDigest;  // 32 upper-case hex digits of the password's MD5
    std::int32_t playerNumber = 0;
    std::int32_t inWorld = 0;
    QString statusLine;
    std::int32_t autoMode = 0;
    std::int32_t autoSwingCount = 0;
    std::int32_t tutorialStep = 0;
    std::int32_t mapClickCount = 0;
    std::int32_t petBonus = 0;
    std::int32_t goldDelta = 0;
    std::int32_t playerTargetX = 0;
    std::int32_t playerTargetY = 0;
    std::int32_t homeCampX = 0;
    std::int32_t homeCampY = 0;

    // The one shared action record: several senders fill it in turn, and
    // every 84-byte datagram received is read into it.
    wire::ActionMessage actionMessage;

    // Start-up and window state.
    std::int32_t loadState = 0;  // 0 before loading, 1 while, 2 done
    std::int32_t fullScreenOn = 0;
    std::int32_t savedScreenWidth = 0;
    std::int32_t savedScreenHeight = 0;
    std::int32_t soundVolume = -2000;  // hundredths of a decibel, 0 = full
    bool soundOn = true;

    // Entity tables, 1-based, with their counts.
    EntityTable<TEnemy3, 800> characterTable;
    EntityTable<TEnemy4, 300> animalTable;
    EntityTable<TEnemy5, 300, 298> npcTable;  // 299 and 300 belong to the camp keepers
    EntityTable<Tx_Sprite, 5000> effectTable;
    EntityTable<Tapple, 2000> groundItemTable;
    EntityTable<Therr, 1000> treeTable;
    EntityTable<Twqcf, 100> signTable;
    TPlayerSprite *ownEntity = nullptr;

    // Bag: item code of slots 1..100 (index 0 unused), 0 = empty.
    std::array<std::int32_t, 101> bagItems{};
    std::int32_t selectedBagSlot = 0;

    // The 20 newest chat lines, entry 1 newest (index 0 unused); only the
    // channel, the sender and the body are kept.
    static constexpr int chatLines = 20;
    std::array<wire::ChatMessage, chatLines + 1> chatHistory{};
    void addChatLine(const wire::ChatMessage &line);

    // What the cursor is over, and the marker over the last thing acted on.
    QString hoverText;
    QString hoverPicture;
    Tmaxapple *targetMarker = nullptr;
    std::int32_t targetMarkerShown = 0;

    // Walk grid: 4001 x 4001 cells of 10 pixels, 0 walkable, else blocked.
    static constexpr int gridSide = 4001;
    static constexpr int gridHalf = 2000;
    std::vector<std::uint8_t> walkGrid;
    // The cell of a grid position i, j in -2000..2000 (i = X div 10).
    static std::size_t gridIndex(int i, int j)
    {
        return static_cast<std::size_t>(i + gridHalf) * gridSide + static_cast<std::size_t>(j + gridHalf);
    }
    // The walk-grid export buffer, made only when the export tool runs.
    std::unique_ptr<std::vector<std::uint8_t>> exportGrid;

    // Placed sectors (-5..5, -5..5) -> [x + 5][y + 5].
    std::array<std::array<std::int32_t, 11>, 11> sectorTable{};
};

}  // namespace corvanth
