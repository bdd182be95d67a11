#include "custom/LogoFrm.h"

#include "widgets/KeptWindow.h"
#include "widgets/RightCheck.h"

namespace {

QPointer<TfrmLogo> g_logoWindow;

} // namespace

TfrmLogo::TfrmLogo(QWidget* parent)
    : TfrmPicture(SettingStore::Picture::Logo, QStringLiteral("设置 Logo"), parent)
{
    setObjectName(QStringLiteral("frmLogo"));
}

TfrmLogo* TfrmLogo::Instance(QWidget* owner)
{
    return KeptWindow(g_logoWindow, owner);
}

// Opened by administrators only: nothing is shown to anyone else but the
// refusal.
TfrmLogo* TfrmLogo::ShowInstance(QWidget* owner)
{
    if (!CheckRight(CurrentUser, Right::CustomizeReceipts))
        return nullptr;
    return ShowKeptWindow(g_logoWindow, owner);
}
