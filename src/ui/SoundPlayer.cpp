#include "SoundPlayer.h"

#include "core/MorvaskError.h"
#include "core/ProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#ifdef MORVASK_HAVE_CANBERRA
#include <canberra.h>
#endif

namespace {

inline constexpr char16_t kPlayWaveContext[] = u"modMain.PlayWave";
// A sound longer than this is left playing rather than holding the window any longer.
constexpr int kMaxWaitMs = 30000;

SoundPlayer* g_player = nullptr;
bool g_playing = false;

#ifdef MORVASK_HAVE_CANBERRA
// One context for the run; opening it fails fast when there is no sound server or device.
ca_context* Context()
{
    static ca_context* context = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        ca_context* c = nullptr;
        if (ca_context_create(&c) == CA_SUCCESS) {
            if (ca_context_open(c) == CA_SUCCESS)
                context = c;
            else
                ca_context_destroy(c);
        }
    }
    return context;
}
#endif

// A sound named in the program folder that is not there is the one installed with the program.
QString SoundFile(const QString& file)
{
    const QFileInfo info(file);
    if (file.isEmpty() || info.exists())
        return file;
    if (QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(ProgramFolder()))
        return file;
    return ShippedFile(info.fileName());
}

} // namespace

bool SoundPlayer::PlayWave(const QString& file)
{
    try {
        const QFileInfo info(SoundFile(file));
        if (info.filePath().isEmpty() || !info.isFile() || !info.isReadable())
            return false;
        if (g_playing)
            return false;
#ifdef MORVASK_HAVE_CANBERRA
        ca_context* context = Context();
        if (!context)
            return false;
        const QByteArray path = QFile::encodeName(info.absoluteFilePath());
        constexpr uint32_t kId = 1;
        if (ca_context_play(context, kId, CA_PROP_MEDIA_FILENAME, path.constData(), CA_PROP_CANBERRA_CACHE_CONTROL,
                            "never", nullptr) != CA_SUCCESS)
            return false;
        g_playing = true;
        // The caller waits for the sound, as the alert does: nothing else runs meanwhile.
        int waited = 0;
        int playing = 1;
        while (waited < kMaxWaitMs && ca_context_playing(context, kId, &playing) == CA_SUCCESS && playing) {
            QThread::msleep(20);
            waited += 20;
        }
        g_playing = false;
        return true;
#else
        return false;
#endif
    } catch (const std::exception& e) {
        g_playing = false;
        LogError(QString::fromUtf16(kPlayWaveContext), e);
        return false;
    }
}

void SoundPlayer::Beep()
{
    QApplication::beep();
}

SoundPlayer& Sounds()
{
    static SoundPlayer plain;
    return g_player ? *g_player : plain;
}

void SetSounds(SoundPlayer* player)
{
    g_player = player;
}
