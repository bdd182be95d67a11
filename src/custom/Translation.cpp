#include "custom/Translation.h"

#include "custom/TranslateStore.h"
#include "widgets/MessageBoxes.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QWidget>

namespace {

using Pair = TranslateStore::Pair;

// In key order, the order the pairs apply in; a failed read is reported and
// the window keeps its texts.
QList<Pair> loadPairs()
{
    QString error;
    std::optional<QList<Pair>> pairs = TranslateStore::LoadPairs(&error, TranslateStore::PairOrder::ByKey);
    if (!pairs) {
        ShowMethodError(QStringLiteral("GetQuery"), error);
        return {};
    }
    return *pairs;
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

// Entries of a menu marked tqKeepEntryTexts (file names, say) keep their
// texts while the menu's own title is translated.
bool entryOfKeptMenu(const QAction* action)
{
    if (action->parent() && action->parent()->property("tqKeepEntryTexts").toBool())
        return true;
    const QList<QObject*> owners = action->associatedObjects();
    for (const QObject* owner : owners) {
        if (owner->property("tqKeepEntryTexts").toBool())
            return true;
    }
    return false;
}

// A window or embedded page that applies its own texts (or any other
// top-level window) is left to its own pass: a text replaced twice would
// run through the table twice.
bool ownScope(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget)
        return false;
    if (widget->property("tqTranslationScope").toBool())
        return true;
    return widget->isWindow() && !qobject_cast<const QMenu*>(widget);
}

void collect(QObject* parent, QList<QObject*>* out)
{
    for (QObject* child : parent->children()) {
        if (ownScope(child))
            continue;
        out->append(child);
        collect(child, out);
    }
}

// The pairs run in key order over one text: A→B then B→C gives C.
QString translated(const QString& original, const QList<Pair>& pairs)
{
    QString text = original;
    for (const Pair& pair : pairs) {
        if (text == pair.oldValue)
            text = pair.newValue;
    }
    return text;
}

// Every pass starts from the text the control was made with, so a window
// that applies its texts at each showing ends with the same texts as after
// its first pass. A text the window itself has set since the last pass
// ("记录: 12", "提示: 增加成功") is its new starting text.
template <class Get, class Set>
void translateText(QObject* object, const QList<Pair>& pairs, Get get, Set set)
{
    const QString current = get();
    const QVariant applied = object->property("tqAppliedText");
    QString original = object->property("tqOriginalText").toString();
    if (!applied.isValid() || applied.toString() != current)
        original = current;
    const QString next = translated(original, pairs);
    object->setProperty("tqOriginalText", original);
    object->setProperty("tqAppliedText", next);
    if (next != current)
        set(next);
}

void translateHeadings(QTableWidget* grid, const QList<Pair>& pairs)
{
    QStringList originals = grid->property("tqOriginalHeadings").toStringList();
    for (int c = originals.size(); c < grid->columnCount(); ++c) {
        const QTableWidgetItem* item = grid->horizontalHeaderItem(c);
        originals << (item ? item->text() : QString());
    }
    grid->setProperty("tqOriginalHeadings", originals);
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (QTableWidgetItem* item = grid->horizontalHeaderItem(c))
            item->setText(translated(originals.at(c), pairs));
    }
}

void translateTabs(QTabWidget* tabs, const QList<Pair>& pairs)
{
    // The texts the tabs were made with, one per tab, kept as for headings.
    QStringList originals = tabs->property("tqOriginalTabs").toStringList();
    QStringList applied = tabs->property("tqAppliedTabs").toStringList();
    originals.resize(tabs->count());
    applied.resize(tabs->count());
    for (int i = 0; i < tabs->count(); ++i) {
        const QString current = tabs->tabText(i);
        if (applied.at(i) != current || originals.at(i).isNull())
            originals[i] = current;
        applied[i] = translated(originals.at(i), pairs);
        if (applied.at(i) != current)
            tabs->setTabText(i, applied.at(i));
    }
    tabs->setProperty("tqOriginalTabs", originals);
    tabs->setProperty("tqAppliedTabs", applied);
}

void translateColumns(TranslatableColumns* view, const QList<Pair>& pairs)
{
    const int count = view->translatableColumnCount();
    view->translationOriginals.resize(count);
    view->translationApplied.resize(count);
    for (int c = 0; c < count; ++c) {
        const QString current = view->columnCaption(c);
        if (view->translationApplied.at(c) != current || view->translationOriginals.at(c).isNull())
            view->translationOriginals[c] = current;
        const QString next = translated(view->translationOriginals.at(c), pairs);
        view->translationApplied[c] = next;
        if (next != current)
            view->setColumnCaption(c, next);
    }
}

void translate(QObject* object, const QList<Pair>& pairs)
{
    if (excluded(object))
        return;
    if (auto* label = qobject_cast<QLabel*>(object)) {
        if (!insideStatusBar(label))
            translateText(
                label, pairs, [label] { return label->text(); },
                [label](const QString& t) { label->setText(t); });
    } else if (auto* group = qobject_cast<QGroupBox*>(object)) {
        translateText(
            group, pairs, [group] { return group->title(); },
            [group](const QString& t) { group->setTitle(t); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        // Push, tool and radio buttons, check boxes.
        translateText(
            button, pairs, [button] { return button->text(); },
            [button](const QString& t) { button->setText(t); });
    } else if (auto* tabs = qobject_cast<QTabWidget*>(object)) {
        translateTabs(tabs, pairs);
    } else if (auto* menu = qobject_cast<QMenu*>(object)) {
        translateText(
            menu, pairs, [menu] { return menu->title(); }, [menu](const QString& t) { menu->setTitle(t); });
    } else if (auto* action = qobject_cast<QAction*>(object)) {
        if (!action->isSeparator() && !action->menu() && !entryOfKeptMenu(action))
            translateText(
                action, pairs, [action] { return action->text(); },
                [action](const QString& t) { action->setText(t); });
    } else if (auto* grid = qobject_cast<QTableWidget*>(object)) {
        translateHeadings(grid, pairs);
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
    QList<QObject*> components;
    collect(window, &components);
    translateText(
        window, pairs, [window] { return window->windowTitle(); },
        [window](const QString& t) { window->setWindowTitle(t); });
    for (QObject* component : components)
        translate(component, pairs);
    for (TranslatableColumns* view : views) {
        if (view)
            translateColumns(view, pairs);
    }
}

void MarkTranslationScope(QWidget* page)
{
    if (page)
        page->setProperty("tqTranslationScope", true);
}
