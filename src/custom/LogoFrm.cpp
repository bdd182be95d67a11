#include "custom/LogoFrm.h"

#include <QPointer>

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
    if (!g_instance)
        g_instance = new TfrmLogo(owner);
    return g_instance;
}

TfrmLogo* TfrmLogo::ShowInstance(QWidget* owner)
{
    TfrmLogo* window = Instance(owner);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
