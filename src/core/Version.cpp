#include "Version.h"

QString ProgramVersion()
{
    return QString::number(MORVASK_VERSION_MAJOR) + u'.' + QString::number(MORVASK_VERSION_MINOR) + u'.' +
           QString::number(MORVASK_VERSION_REVISION);
}
