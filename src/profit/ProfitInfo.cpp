/*
 * Defines the shared ProfitInfo record; InitializeProfitInfo resets it to defaults, logging any
 * exception.
 */
#include "ProfitInfo.h"

#include "core/MorvaskError.h"

ProfitInfoType ProfitInfo;

void InitializeProfitInfo()
{
    try {
        ProfitInfo = ProfitInfoType();
    } catch (const std::exception& e) {
        LogError(QStringLiteral("modMain.InitializeProfitInfo"), e);
    }
}
