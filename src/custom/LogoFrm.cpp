#include "custom/LogoFrm.h"

#include "widgets/KeptWindow.h"

namespace {

QPointer<TfrmLogo> g_instance;

} // namespace

TfrmLogo::TfrmLogo(QWidget* parent)
    : TfrmPicture(SettingStore::Picture::Logo, QStringLiteral("设置 Logo"), parent)
{
    setObjectName(QStringLiteral("frmLogo"));
}

TfrmLogo* TfrmLogo::Instance(QWidget* owner)
{
    return KeptWindow(g_instance, owner);
}

TfrmLogo* TfrmLogo::ShowInstance(QWidget* owner)
{
    return ShowKeptWindow(g_instance, owner);
}
