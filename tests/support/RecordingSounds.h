#pragma once

// The sound layer as the tests see it (header only, for test programs that link the user-interface layer).

#include "ui/SoundPlayer.h"

#include <QFileInfo>
#include <QStringList>

// Every wave file asked for, every beep, and what PlayWave answers (false: as when no sound device plays).
class RecordingSounds : public SoundPlayer
{
public:
    bool PlayWave(const QString& file) override
    {
        played << file;
        return playResult;
    }
    void Beep() override { ++beeps; }
    // The played files' names without their folders.
    QStringList PlayedNames() const
    {
        QStringList names;
        for (const QString& file : played)
            names << QFileInfo(file).fileName();
        return names;
    }
    QStringList played;
    int beeps = 0;
    bool playResult = true;
};
