#include "custom/Translation.h"

#include "data/SqlHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableWidget>
#include <QWidget>

namespace {

struct Pair
{
    QString oldText;
    QString newText;
};

QList<Pair> loadPairs()
{
    QList<Pair> pairs;
    QSqlQuery query = GetQuery(QStringLiteral(" select OldValue, NewValue from tb_Translate order by ID"));
    while (query.isActive() && query.next())
        pairs.append({FieldText(query.value(0)), FieldText(query.value(1))});
    return pairs;
}

bool insideStatusBar(const QWidget* widget)
{
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const QStatusBar*>(w))
            return true;
    }
    return false;
}

// Run-time entries (such as the template list of the main menu) carry this
// property and keep their texts.
bool excluded(const QObject* object)
{
    return object->property("tqNoTranslate").toBool();
}

void replaceIn(QObject* object, const Pair& pair)
{
    if (excluded(object))
        return;
    if (auto* label = qobject_cast<QLabel*>(object)) {
        if (label->text() == pair.oldText && !insideStatusBar(label))
            label->setText(pair.newText);
    } else if (auto* group = qobject_cast<QGroupBox*>(object)) {
        if (group->title() == pair.oldText)
            group->setTitle(pair.newText);
    } else if (auto* radio = qobject_cast<QRadioButton*>(object)) {
        if (radio->text() == pair.oldText)
            radio->setText(pair.newText);
    } else if (auto* check = qobject_cast<QCheckBox*>(object)) {
        if (check->text() == pair.oldText)
            check->setText(pair.newText);
    } else if (auto* menu = qobject_cast<QMenu*>(object)) {
        if (menu->title() == pair.oldText)
            menu->setTitle(pair.newText);
    } else if (auto* action = qobject_cast<QAction*>(object)) {
        if (!action->isSeparator() && !action->menu() && action->text() == pair.oldText)
            action->setText(pair.newText);
    } else if (auto* grid = qobject_cast<QTableWidget*>(object)) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            QTableWidgetItem* item = grid->horizontalHeaderItem(c);
            if (item && item->text() == pair.oldText)
                item->setText(pair.newText);
        }
    }
}

} // namespace

void ApplyTranslation(QWidget* window, const QList<TranslatableColumns*>& views)
{
    if (!window)
        return;
    const QList<Pair> pairs = loadPairs();
    if (pairs.isEmpty())
        return;
    const QList<QObject*> components = window->findChildren<QObject*>();
    for (const Pair& pair : pairs) {
        for (QObject* component : components) {
            if (window->windowTitle() == pair.oldText)
                window->setWindowTitle(pair.newText);
            replaceIn(component, pair);
        }
        for (TranslatableColumns* view : views) {
            if (!view)
                continue;
            for (int c = 0; c < view->translatableColumnCount(); ++c) {
                if (view->columnCaption(c) == pair.oldText)
                    view->setColumnCaption(c, pair.newText);
            }
        }
    }
}
