/*
 * Builds the zero-filled walk grid and keeps the chat history newest first: addChatLine moves
 * entries 1..19 to 2..20, which drops entry 20, then writes the channel, sender and body into
 * entry 1.
 */
#include "WorldState.h"

#include <algorithm>

namespace corvanth {

WorldState::WorldState() : walkGrid(static_cast<std::size_t>(gridSide) * gridSide, 0) {}

void WorldState::addChatLine(const wire::ChatMessage &line)
{
    std::move_backward(chatHistory.begin() + 1, chatHistory.end() - 1, chatHistory.end());
    wire::ChatMessage &first = chatHistory[1];
    first = wire::ChatMessage{};
    first.channel = line.channel.view();
    first.sender = line.sender.view();
    first.body = line.body.view();
}

}  // namespace corvanth
