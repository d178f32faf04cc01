#pragma once

#include "Asker.h"
#include "Desktop.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <deque>

namespace corvanth::updater::test {

// Answers the updater's message boxes without a person: records every
// message and question, answers questions from a queue (then `otherwise`).
class ScriptedAsker : public Asker
{
public:
    void showMessage(const QString &text) override { messages.append(text); }
    bool askYesNo(const QString &title, const QString &text) override
    {
        questions.append({title, text});
        if (answers.empty())
            return otherwise;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    QStringList messages;
    QList<QPair<QString, QString>> questions;
    std::deque<bool> answers;
    bool otherwise = false;
};

// The OS layer, except that pages are only recorded, never opened.
class RecordingDesktop : public Desktop
{
public:
    bool openInBrowser(const QString &address) override
    {
        opened.append(address);
        return true;
    }

    QStringList opened;
};

}  // namespace corvanth::updater::test
