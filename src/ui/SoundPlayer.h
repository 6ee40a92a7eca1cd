#pragma once

#include <QString>

// The sound player and the beep, behind one small interface so tests can replace them.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    // Plays a WAV file by name and waits until it has finished. False when it did not play: a missing
    // file (no default sound instead), no sound device, or a sound of ours still playing.
    virtual bool PlayWave(const QString& file);
    // The system beep.
    virtual void Beep();
};

// The program-wide player; the plain SoundPlayer until the window or a test installs another.
SoundPlayer& Sounds();
void SetSounds(SoundPlayer* player);
