// Chat channels, suggestions, teams and the summon.
#include "GameServer.h"

#include "Words.h"

#include <wire/CoordText.h>
#include <wire/Gbk.h>

namespace corvanth::devserver {

namespace wire = corvanth::wire;

// Handles a chat datagram from an authenticated session. The channel string is compared as GBK
// bytes and picks either suggestion storage or one of four delivery routes; a channel that matches
// none of them is dropped without a reply. Blank bodies are ignored before any channel is tried.
void GameServer::onChat(const Endpoint &from, const wire::ChatMessage &c)
{
    Session *s = authenticate(from, c.sender.view(), c.digest.view());
    if (!s)
        return;
    const Account *current = loadAccount(s->name);
    if (!current)
        return;
    const std::string name = s->name;
    const std::string_view channel = c.channel.view();
    const std::string_view body = c.body.view();
    if (trimBlanks(body).empty())
        return;
    const std::int64_t now = m_clock.nowMs();

    if (channel == gbk("提交建议")) {
        // A suggestion needs at least two bytes and is limited to one every 10 seconds per
        // session. For example, one stored at now=50 000 blocks the next until 60 000.
        if (body.size() < 2 || now < s->nextSuggestion)
            return;
        s->nextSuggestion = now + 10'000;
        m_store.addSuggestion(name, body, now);
        return;
    }

    wire::ChatMessage line{};
    line.channel = channel;
    line.sender = name;
    line.body = body;

    if (channel == gbk("营地消息")) {
        if (current->gold < 1) {
            notice(name, "每条营地消息需要花费1个金币，您的金币不足！");
            return;
        }
        // The one-gold charge is made on a copy and committed before any line is sent, so a failed
        // commit sends nothing and leaves the stored gold unchanged.
        Account a = *current;
        a.gold -= 1;
        if (!commit({&a}))
            return;
        for (const auto &[other, session] : m_sessions) {
            const Account *o = cached(other);
            // Recipients are chosen by the camp of the charged copy, and each session's account
            // comes from the cache. The sender's own session gets the line too when its account is
            // cached.
            if (o && o->camp == a.camp)
                send(session.peer, line);
        }
        sendOwn(name);
    } else if (channel == gbk("周围消息")) {
        for (const auto &[other, session] : m_sessions) {
            const Account *o = cached(other);
            // Nearness is measured from the sender's loaded position to each cached account, and
            // each session within ChatRadius gets the line.
            if (o && World::distance(o->x, o->y, current->x, current->y) <= ChatRadius)
                send(session.peer, line);
        }
    } else if (channel == gbk("团队消息")) {
        const std::string_view target = trimBlanks(c.target.view());
        // An empty target means the sender's own team, which is named after its leader. A sender
        // may post to the team it leads under its own name, or to the team of the leader it
        // follows.
        const std::string team = target.empty() ? name : std::string(target);
        if (current->leader != team && name != team) {
            notice(name, "您不在这个团队里。");
            return;
        }
        line.target = team;
        for (const auto &[other, session] : m_sessions) {
            const Account *o = cached(other);
            // The leader's session matches by name, and each follower matches by its leader field.
            if (o && (other == team || o->leader == team))
                send(session.peer, line);
        }
    } else if (channel == gbk("单独消息")) {
        const std::string target(trimBlanks(c.target.view()));
        // Private lines go only to a name that is online. The GBK name is converted to UTF-8 for
        // the notice text.
        if (!online(target)) {
            notice(name, "玩家" + wire::gbkToUtf8(target) + "不在线。");
            return;
        }
        line.target = target;
        sendTo(target, line);
    }
}

// Choosing one's own name leaves the current team, and choosing another existing account joins
// that account's team. Each change is committed first; only then are the notices sent, the account
// re-sent to its owner and the character record sent to players near its position.
void GameServer::setLeader(Session &s, std::string_view text)
{
    const Account *current = loadAccount(s.name);
    const std::string chosen(trimBlanks(text));
    if (!current || chosen.empty())
        return;
    Account a = *current;
    if (chosen == a.name) {
        if (a.leader.empty())
            return;
        a.leader.clear();
        if (!commit({&a}))
            return;
        notice(a.name, "您已经离开了团队。");
    } else {
        // Choosing the current leader again changes nothing and sends no duplicate notices.
        if (chosen == a.leader)
            return;
        // The chosen leader only has to exist in storage; it need not be online.
        if (!loadAccount(chosen)) {
            notice(a.name, "没有这个玩家。");
            return;
        }
        a.leader = chosen;
        if (!commit({&a}))
            return;
        notice(a.name, "您已经加入" + wire::gbkToUtf8(chosen) + "的团队。");
        notice(chosen, wire::gbkToUtf8(a.name) + "加入了您的团队。");
    }
    sendOwn(a.name);
    sendNear(a.x, a.y, characterRecord(a, s), a.name);
}

void GameServer::summon(Session &s)
{
    const Account *current = loadAccount(s.name);
    if (!current || current->life <= 0)
        return;
    // A summon costs 2 gold and needs a living leader with at least one online follower.
    if (current->gold < 2) {
        notice(s.name, "召唤队员需要2个金币！");
        return;
    }
    std::vector<std::string> members;
    for (const auto &[other, session] : m_sessions) {
        const Account *o = cached(other);
        // The leader is left out even when its own leader field names itself.
        if (other != s.name && o && o->leader == s.name)
            members.push_back(other);
    }
    if (members.empty()) {
        notice(s.name, "没有在线的队员可以召唤。");
        return;
    }
    // The gold is charged only after followers are found, so a summon that reaches nobody costs
    // nothing.
    Account a = *current;
    a.gold -= 2;
    if (!commit({&a}))
        return;
    wire::ChatMessage call{};
    call.channel = gbk("系统消息");
    call.sender = gbk("接受召唤");
    // The target field carries the leader's coordinates as text, and the sender field holds a
    // fixed GBK label.
    call.target = wire::coordText(a.x, a.y);
    // The body is built in UTF-8, then converted back to GBK and cut with a limit of 100.
    call.body = wire::utf8ToGbkCut("队长" + wire::gbkToUtf8(a.name) + "召唤您前往集合！", 100);
    for (const std::string &member : members)
        sendTo(member, call);
    sendOwn(a.name);
    notice(a.name, "已经召唤" + std::to_string(members.size()) + "名队员。");
}

}  // namespace corvanth::devserver
