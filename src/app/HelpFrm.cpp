/*
 * Shows a fixed text on the three kinds of user in a fixed-size dialog, one window per run held in
 * g_helpWindow and handed to ShowKeptWindow. A left-button release on the window itself or on its
 * label closes it, the label's releases being caught through the event filter installed in the
 * constructor.
 */
#include "app/HelpFrm.h"

#include "ui_HelpFrm.h"
#include "widgets/KeptWindow.h"

#include <QLayout>
#include <QMouseEvent>

namespace {
// A QPointer turns null once the window is deleted.
QPointer<TfrmHelp> g_helpWindow;
}

TfrmHelp::TfrmHelp(QWidget* parent) : TfrmBase(parent), ui(new Ui::TfrmHelp)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmHelp"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(20);
    ui->lblHelp->setFont(f);
    ui->lblHelp->setText(HelpText());
    // A font standing in for Tahoma may set the lines wider apart; the
    // window then grows so that the last line is not cut off.
    const QMargins margins = layout()->contentsMargins();
    // The height never drops below 421: a label hint of 400 with margins 9 and 9 gives 418, so 421
    // stays, while a hint of 420 gives 438.
    setFixedSize(658, qMax(421, ui->lblHelp->sizeHint().height() + margins.top() + margins.bottom()));
    ui->lblHelp->installEventFilter(this);
}

TfrmHelp::~TfrmHelp()
{
    delete ui;
}

TfrmHelp* TfrmHelp::ShowInstance(QWidget* owner)
{
    return ShowKeptWindow(g_helpWindow, owner);
}

QString TfrmHelp::HelpText()
{
    // The blanks before some line ends belong to the text.
    return QStringLiteral("本系统共有3种用户：超级管理员，管理员，普通用户\r\n\r\n"
                          "1、超级管理员:\r\n"
                          "     拥有全部权限，包括管理全部用户帐号、修改收据单号等\r\n\r\n"
                          "2、管理员:\r\n"
                          "   （1）不能管理用户帐号\r\n"
                          "   （2）可以修改收据单号\r\n"
                          "   （3）可以进行还原数据库操作  \r\n"
                          "   （4）可以添加、修改、删除收据 \r\n\r\n"
                          "3、普通用户:\r\n"
                          "   （1）不能管理用户帐号\r\n"
                          "   （2）不能修改收据单号\r\n"
                          "   （3）只能添加收据，不能修改和删除");
}

void TfrmHelp::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        close();
    TfrmBase::mouseReleaseEvent(event);
}

bool TfrmHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->lblHelp && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        close();
        // Returning true keeps the release from going on to the label.
        return true;
    }
    return TfrmBase::eventFilter(watched, event);
}
