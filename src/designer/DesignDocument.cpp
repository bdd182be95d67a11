/*
 * Keeps the report template being designed, the shown page, the selected objects and the selected
 * band, and makes every change to them an undoable step. Each editing method checks its refs with
 * valid, then calls edit, which applies a lambda to a copy of the current state and pushes a
 * SnapshotCommand holding the states before and after. Pushing runs that command's redo, which
 * restores the new state and emits changed and selectionChanged. Commands with the same merge key
 * on the same page fold into one step. Copying and pasting go through report::save and
 * report::load with a marked one-band clip template.
 */
#include "designer/DesignDocument.h"

#include "report/DelphiStream.h"
#include "report/ReportIo.h"

#include <QBuffer>
#include <QImage>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace designer {

using namespace report;

namespace {

const QString kClipRoot = QStringLiteral("Tallyquill.Clip");

// An ObjectRef names either a band's object list or, when its band is ObjectRef::NoBand, the
// page's own objects; both overloads pick the list that way.
QList<ReportObject>& objectsOf(ReportPage& page, int band)
{
    return band == ObjectRef::NoBand ? page.objects : page.bands[band].objects;
}

const QList<ReportObject>& objectsOf(const ReportPage& page, int band)
{
    return band == ObjectRef::NoBand ? page.objects : page.bands[band].objects;
}

ReportObject& objectAt(ReportPage& page, const ObjectRef& ref)
{
    return objectsOf(page, ref.band)[ref.index];
}

// Turns refs into a text such as "0:2;1:5;" for {0,2},{1,5}, so repeated edits of the same set
// share a merge key; the refs come sorted from valid, so the same set gives the same text.
QString refsKey(const QList<ObjectRef>& refs)
{
    QString key;
    for (const ObjectRef& r : refs)
        key += QStringLiteral("%1:%2;").arg(r.band).arg(r.index);
    return key;
}

/// Moves objects to other bands (or reorders them); returns where each
/// object of @p track now is. @p order gives every object's new band and
/// its sort key within that band.
QMap<ObjectRef, ObjectRef> regroup(ReportPage& page,
                                   const std::function<int(const ObjectRef&, int* key)>& target)
{
    struct Placed
    {
        ObjectRef from;
        int key;
        ReportObject object;
    };
    // Slot b + 1 holds what goes to band b, so the loops starting at -1 put the page's own objects
    // in slot 0.
    QList<QList<Placed>> lists(page.bands.size() + 1);
    for (int b = -1; b < page.bands.size(); ++b) {
        const QList<ReportObject>& objects = objectsOf(page, b);
        for (int i = 0; i < objects.size(); ++i) {
            int key = 0;
            // Each object is asked for its new band and key before any list is cleared, so every
            // object's refs are still the old ones.
            const int to = target({b, i}, &key);
            lists[to + 1].append({{b, i}, key, objects[i]});
        }
    }
    QMap<ObjectRef, ObjectRef> where;
    for (int b = -1; b < page.bands.size(); ++b) {
        QList<Placed>& list = lists[b + 1];
        // A stable sort keeps the old order among equal keys, so key 1 puts an object after all
        // key-0 objects of its new list and otherwise nothing moves.
        std::stable_sort(list.begin(), list.end(),
                         [](const Placed& x, const Placed& y) { return x.key < y.key; });
        QList<ReportObject>& objects = objectsOf(page, b);
        objects.clear();
        for (Placed& p : list) {
            where.insert(p.from, {b, int(objects.size())});
            objects.append(std::move(p.object));
        }
    }
    return where;
}

// Refs absent from the map keep their value; the result is sorted like the output of valid.
QList<ObjectRef> mapped(const QList<ObjectRef>& refs, const QMap<ObjectRef, ObjectRef>& where)
{
    QList<ObjectRef> out;
    for (const ObjectRef& r : refs)
        out.append(where.value(r, r));
    std::sort(out.begin(), out.end());
    return out;
}

/// The band whose area holds the point (pixels from the margin corner); -1 for none.
int bandAt(const ReportPage& page, const QPointF& point)
{
    for (int b = 0; b < page.bands.size(); ++b) {
        const ReportBand& band = page.bands[b];
        // The lower edge is excluded, and a band of zero height still counts as one pixel tall: a
        // band at top 100 with height 0 takes y in [100, 101).
        if (point.y() >= band.top && point.y() < band.top + std::max(band.height, 1.0))
            return b;
    }
    return -1;
}

} // namespace

/// One step of the history: the template before and after it.
class SnapshotCommand : public QUndoCommand
{
public:
    SnapshotCommand(DesignDocument* doc, const QString& text, DesignDocument::State before,
                    DesignDocument::State after, QString mergeKey, int page)
        : QUndoCommand(text), m_doc(doc), m_before(std::move(before)), m_after(std::move(after)),
          m_mergeKey(std::move(mergeKey)), m_page(page)
    {
    }
    void undo() override { restore(m_before); }
    void redo() override { restore(m_after); }
    // QUndoStack merges a pushed command into the top one only when both report the same id, so
    // commands without a merge key (-1) always stay separate steps.
    int id() const override { return m_mergeKey.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* o = static_cast<const SnapshotCommand*>(other);
        // Steps from different keys or pages stay apart; otherwise this step takes the newer
        // after-state, and if that equals the before-state the step is marked obsolete so the
        // stack drops it.
        if (o->m_mergeKey != m_mergeKey || o->m_page != m_page)
            return false;
        m_after = o->m_after;
        setObsolete(m_after.report == m_before.report);
        return true;
    }

private:
    void restore(const DesignDocument::State& state)
    {
        // The page is set before the state so that undo and redo show the page the change was made
        // on, whatever page is shown now.
        m_doc->m_page = m_page;
        m_doc->restore(state);
    }

    DesignDocument* m_doc;
    DesignDocument::State m_before, m_after;
    QString m_mergeKey;
    int m_page;
};

DesignDocument::DesignDocument(QObject* parent) : QObject(parent), m_report(newReport())
{
    // Keeps at most 500 steps; older ones are dropped from the history.
    m_undo.setUndoLimit(500);
}

void DesignDocument::setTemplate(ReportTemplate report)
{
    // A template always has at least one page, taken from a new report, so page() has something to
    // return.
    if (report.pages.isEmpty())
        report.pages.append(newReport().pages.first());
    m_report = std::move(report);
    m_page = 0;
    m_selection.clear();
    m_band = -1;
    // The history belongs to the previous template, so it is cleared rather than made undoable.
    m_undo.clear();
    emit changed();
    emit selectionChanged();
}

void DesignDocument::setPageIndex(int index)
{
    // Changing the page is not a history step; each command remembers its own page.
    m_page = std::clamp(index, 0, int(m_report.pages.size()) - 1);
    m_selection.clear();
    m_band = -1;
    emit changed();
    emit selectionChanged();
}

const ReportPage& DesignDocument::page() const
{
    return m_report.pages[m_page];
}

void DesignDocument::restore(const State& state)
{
    m_report = state.report;
    m_selection = state.selection;
    m_band = state.band;
    emit changed();
    emit selectionChanged();
}

QList<ObjectRef> DesignDocument::valid(QList<ObjectRef> refs) const
{
    return validIn(page(), std::move(refs));
}

// Drops refs whose band or index lies outside the page, then sorts them and removes duplicates, so
// callers get each object once in a fixed order.
QList<ObjectRef> DesignDocument::validIn(const ReportPage& p, QList<ObjectRef> refs)
{
    refs.erase(std::remove_if(refs.begin(), refs.end(),
                              [&](const ObjectRef& r) {
                                  return r.band < ObjectRef::NoBand || r.band >= p.bands.size() ||
                                         r.index < 0 || r.index >= objectsOf(p, r.band).size();
                              }),
               refs.end());
    std::sort(refs.begin(), refs.end());
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
    return refs;
}

void DesignDocument::setSelection(QList<ObjectRef> refs)
{
    refs = valid(std::move(refs));
    if (refs == m_selection)
        return;
    m_selection = refs;
    // The selected band follows the first selected object; an empty selection leaves the band as
    // it was.
    if (!refs.isEmpty())
        m_band = refs.first().band;
    emit selectionChanged();
}

void DesignDocument::selectBand(int band)
{
    // An index outside the page's bands selects no band (-1); the signal fires only when the
    // selection or band actually changes.
    const int b = band >= 0 && band < page().bands.size() ? band : -1;
    if (m_selection.isEmpty() && b == m_band)
        return;
    m_selection.clear();
    m_band = b;
    emit selectionChanged();
}

const ReportObject* DesignDocument::object(const ObjectRef& ref) const
{
    // Null for a ref that no longer names an object of the current page.
    if (valid({ref}).isEmpty())
        return nullptr;
    return &objectsOf(page(), ref.band)[ref.index];
}

QPointF DesignDocument::bandOrigin(int band) const
{
    // Bands outside the page, including the page's own objects, have the origin (0, 0).
    if (band < 0 || band >= page().bands.size())
        return {};
    return {page().bands[band].left, page().bands[band].top};
}

double DesignDocument::printableWidth() const
{
    const ReportPage& p = page();
    // The paper width less both margins, converted by toPx into the units the objects use.
    return toPx(p.paperWidth - p.leftMargin - p.rightMargin);
}

// Names are gathered lower-cased from every page, band and object of the template, with @p edited
// standing in for the current page so that names added inside an unfinished edit count too.
QSet<QString> DesignDocument::takenNames(const ReportPage& edited) const
{
    // Every name of the template, so that a new one is never a second one.
    const ReportTemplate& report = m_report;
    const int pageIndex = m_page;
    const ReportPage& page = edited;
    QSet<QString> names;
    for (int p = 0; p < report.pages.size(); ++p) {
        const ReportPage& pg = p == pageIndex ? page : report.pages[p];
        names.insert(pg.name.toLower());
        for (const ReportBand& b : pg.bands) {
            names.insert(b.name.toLower());
            for (const ReportObject& o : b.objects)
                names.insert(o.name.toLower());
        }
        for (const ReportObject& o : pg.objects)
            names.insert(o.name.toLower());
    }
    return names;
}

// Counts up from 1 and takes the first free name, comparing case-insensitively: with "text1" and
// "text2" taken, prefix "Text" gives "Text3". The name is added to @p taken, so several calls in
// one edit never hand out the same name.
QString DesignDocument::takeName(QSet<QString>* taken, const QString& prefix)
{
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!taken->contains(name.toLower())) {
            taken->insert(name.toLower());
            return name;
        }
    }
}

QString DesignDocument::uniqueName(const QString& prefix) const
{
    QSet<QString> taken = takenNames(page());
    return takeName(&taken, prefix);
}

bool DesignDocument::isNameTaken(const QString& name) const
{
    return takenNames(page()).contains(name.toLower());
}

void DesignDocument::edit(const QString& what, const std::function<void(ReportPage&, State&)>& change,
                          const QString& mergeKey)
{
    State after = state();
    // The change works on a copy; the document itself only changes when the pushed command's redo
    // restores the new state.
    change(after.report.pages[m_page], after);
    after.selection = validIn(after.report.pages[m_page], after.selection);
    // A change that alters nothing leaves no empty step in the history.
    if (after.report == m_report && after.selection == m_selection && after.band == m_band)
        return;
    m_undo.push(new SnapshotCommand(this, what, state(), std::move(after), mergeKey, m_page));
}

void DesignDocument::moveObjects(const QList<ObjectRef>& refs, const QPointF& delta, bool rehome)
{
    const QList<ObjectRef> targets = valid(refs);
    // A move of zero makes no history step; without a merge key each move is its own step.
    if (targets.isEmpty() || delta.isNull())
        return;
    edit(QStringLiteral("移动"), [&](ReportPage& p, State& s) {
        for (const ObjectRef& r : targets) {
            ReportObject& o = objectAt(p, r);
            o.left = clampPx(o.left + delta.x());
            o.top = clampPx(o.top + delta.y());
        }
        s.selection = targets;
        if (!rehome)
            return;
        // An object dropped into another band belongs to it from now on.
        QMap<ObjectRef, int> home;
        for (const ObjectRef& r : targets) {
            if (r.band == ObjectRef::NoBand)
                continue;
            const ReportBand& from = p.bands[r.band];
            ReportObject& o = objectAt(p, r);
            // The object's top-left corner in page coordinates decides its new band; objects on
            // the page itself are never rehomed.
            const int to = bandAt(p, QPointF(from.left + o.left, from.top + o.top));
            if (to >= 0 && to != r.band) {
                // The band-relative position is shifted by the difference of the two band origins,
                // so the object stays where it was dropped: from a band at top 100 with top 130
                // into a band at top 200 gives top 30.
                o.left += from.left - p.bands[to].left;
                o.top += from.top - p.bands[to].top;
                home.insert(r, to);
            }
        }
        if (home.isEmpty())
            return;
        // Rehomed objects get key 1, so they go after the objects already in their new band and
        // are drawn on top of them.
        const auto where = regroup(p, [&](const ObjectRef& r, int* key) {
            *key = home.contains(r) ? 1 : 0;
            return home.value(r, r.band);
        });
        s.selection = mapped(targets, where);
        s.band = s.selection.first().band;
    });
}

void DesignDocument::nudgeObjects(const QList<ObjectRef>& refs, const QPointF& delta)
{
    const QList<ObjectRef> targets = valid(refs);
    // The merge key of the exact set of objects makes a run of arrow-key steps on one selection a
    // single undo step.
    edit(
        QStringLiteral("移动"),
        [&](ReportPage& p, State&) {
            for (const ObjectRef& r : targets) {
                ReportObject& o = objectAt(p, r);
                o.left = clampPx(o.left + delta.x());
                o.top = clampPx(o.top + delta.y());
            }
        },
        QStringLiteral("nudge ") + refsKey(targets));
}

void DesignDocument::setObjectRect(const ObjectRef& ref, const QRectF& rect)
{
    if (valid({ref}).isEmpty())
        return;
    edit(QStringLiteral("改变大小"), [&](ReportPage& p, State&) {
        ReportObject& o = objectAt(p, ref);
        o.left = clampPx(rect.left());
        o.top = clampPx(rect.top());
        o.width = clampPx(rect.width());
        o.height = clampPx(rect.height());
    });
}

void DesignDocument::resizeObjects(const QList<ObjectRef>& refs, const QSizeF& delta)
{
    const QList<ObjectRef> targets = valid(refs);
    edit(
        QStringLiteral("改变大小"),
        [&](ReportPage& p, State&) {
            for (const ObjectRef& r : targets) {
                ReportObject& o = objectAt(p, r);
                // Lines keep a zero side; boxes do not turn inside out.
                const double minimum = o.kind == ObjectKind::Line ? 0 : 1;
                if (o.width != 0 || o.kind != ObjectKind::Line)
                    o.width = clampPx(std::max(o.width + delta.width(), minimum));
                if (o.height != 0 || o.kind != ObjectKind::Line)
                    o.height = clampPx(std::max(o.height + delta.height(), minimum));
            }
        },
        QStringLiteral("resize ") + refsKey(targets));
}

void DesignDocument::alignObjects(const QList<ObjectRef>& refs, AlignMode mode)
{
    // The lead is the first ref as the caller passes it, not the first in sorted order.
    if (refs.size() < 2 || valid(refs).size() < 2 || !object(refs.first()))
        return;
    // The first object of the selection is the one the others follow; page
    // coordinates, since the objects may lie in different bands.
    const ObjectRef lead = refs.first();
    edit(QStringLiteral("对齐"), [&](ReportPage& p, State&) {
        const ReportObject& l = objectAt(p, lead);
        const QPointF lo = bandOrigin(lead.band);
        // The anchor is in page coordinates: the lead's band origin plus its position. With an
        // anchor from x 50 of width 100, HCenter puts an object of width 40 at page x 80, then
        // subtracts its own band's origin.
        const QRectF anchor(lo.x() + l.left, lo.y() + l.top, l.width, l.height);
        for (const ObjectRef& r : valid(refs)) {
            if (r == lead)
                continue;
            ReportObject& o = objectAt(p, r);
            const QPointF origin = bandOrigin(r.band);
            switch (mode) {
            case AlignMode::Left:
                o.left = anchor.left() - origin.x();
                break;
            case AlignMode::Right:
                o.left = anchor.right() - o.width - origin.x();
                break;
            case AlignMode::HCenter:
                o.left = anchor.center().x() - o.width / 2 - origin.x();
                break;
            case AlignMode::Top:
                o.top = anchor.top() - origin.y();
                break;
            case AlignMode::Bottom:
                o.top = anchor.bottom() - o.height - origin.y();
                break;
            case AlignMode::VCenter:
                o.top = anchor.center().y() - o.height / 2 - origin.y();
                break;
            }
            o.left = clampPx(o.left);
            o.top = clampPx(o.top);
        }
    });
}

void DesignDocument::sameSize(const QList<ObjectRef>& refs, SizeMode mode)
{
    if (refs.size() < 2 || !object(refs.first()))
        return;
    // The lead's size is copied before the edit; the lead itself is also set to it, which changes
    // nothing.
    const ReportObject lead = *object(refs.first());
    edit(QStringLiteral("相同大小"), [&](ReportPage& p, State&) {
        for (const ObjectRef& r : valid(refs)) {
            ReportObject& o = objectAt(p, r);
            // Height copies only the height, Width only the width, any other mode both.
            if (mode != SizeMode::Height)
                o.width = lead.width;
            if (mode != SizeMode::Width)
                o.height = lead.height;
        }
    });
}

void DesignDocument::bringToFront(const QList<ObjectRef>& refs)
{
    restack(refs, true);
}

void DesignDocument::sendToBack(const QList<ObjectRef>& refs)
{
    restack(refs, false);
}

void DesignDocument::restack(const QList<ObjectRef>& refs, bool front)
{
    const QList<ObjectRef> targets = valid(refs);
    if (targets.isEmpty())
        return;
    edit(front ? QStringLiteral("置于顶层") : QStringLiteral("置于底层"), [&](ReportPage& p, State& s) {
        // Objects are drawn in list order: the chosen ones go last (on top) or first.
        const auto where = regroup(p, [&](const ObjectRef& r, int* key) {
            *key = targets.contains(r) == front ? 1 : 0;
            return r.band;
        });
        s.selection = mapped(targets, where);
    });
}

void DesignDocument::deleteObjects(const QList<ObjectRef>& refs)
{
    const QList<ObjectRef> targets = valid(refs);
    if (targets.isEmpty())
        return;
    edit(QStringLiteral("删除"), [&](ReportPage& p, State& s) {
        // Removal runs backwards through the refs as valid sorted them.
        for (auto it = targets.crbegin(); it != targets.crend(); ++it)
            objectsOf(p, it->band).removeAt(it->index);
        s.selection.clear();
        // After a delete the band of the first deleted object stays selected as the band.
        s.band = targets.first().band;
    });
}

QByteArray DesignDocument::copyObjects(const QList<ObjectRef>& refs) const
{
    const QList<ObjectRef> targets = valid(refs);
    if (targets.isEmpty())
        return {};
    ReportTemplate clip;
    // The marker entry is what pasteObjects requires, so data from other templates is not pasted
    // as objects.
    clip.extra.append({kClipRoot, QStringLiteral("1")});
    ReportPage page;
    ReportBand band;
    band.kind = BandKind::MasterData;
    band.className = bandClassName(band.kind);
    for (const ObjectRef& r : targets)
        band.objects.append(*object(r));
    page.bands.append(band);
    clip.pages.append(page);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    // A failed save yields an empty array, the same as having nothing to copy.
    return report::save(&buffer, clip, &error) ? buffer.data() : QByteArray();
}

QList<ObjectRef> DesignDocument::pasteObjects(const QByteArray& data, int band, const QPointF& offset)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    ReportTemplate clip;
    QString errors;
    // Anything that fails to load, lacks a band or lacks the marker entry pastes nothing and
    // returns no refs.
    if (!report::load(&buffer, &clip, &errors) || clip.pages.isEmpty() || clip.pages[0].bands.isEmpty() ||
        !clip.extra.contains({kClipRoot, QStringLiteral("1")}))
        return {};
    // A band outside the page falls back to the first band, or to the page's own objects when the
    // page has no bands.
    if (band < ObjectRef::NoBand || band >= page().bands.size())
        band = page().bands.isEmpty() ? ObjectRef::NoBand : 0;
    QList<ReportObject> objects = clip.pages[0].bands[0].objects;
    // Pasted where the copy stands, it moves aside so it can be seen.
    const QList<ReportObject>& existing = objectsOf(page(), band);
    QPointF shift = offset;
    // While any pasted object would sit within 0.01 of an existing object's corner in the target
    // list, the offset grows by 2 mm in both directions, at most 20 times.
    for (int tries = 0; tries < 20; ++tries) {
        const bool covers = std::any_of(objects.cbegin(), objects.cend(), [&](const ReportObject& o) {
            return std::any_of(existing.cbegin(), existing.cend(), [&](const ReportObject& e) {
                return std::abs(e.left - o.left - shift.x()) < 0.01 &&
                       std::abs(e.top - o.top - shift.y()) < 0.01;
            });
        });
        if (!covers)
            break;
        shift += QPointF(toPx(2), toPx(2));
    }
    QList<ObjectRef> added;
    edit(QStringLiteral("粘贴"), [&](ReportPage& p, State& s) {
        // Each pasted object gets a fresh name, so pasting next to the originals leaves every name
        // unique.
        QSet<QString> taken = takenNames(p);
        QList<ReportObject>& list = objectsOf(p, band);
        for (ReportObject o : std::as_const(objects)) {
            o.name = takeName(&taken, namePrefix(o));
            o.left = clampPx(o.left + shift.x());
            o.top = clampPx(o.top + shift.y());
            // Appending gives each pasted object the next index, so the refs in added stay valid
            // after the edit.
            added.append({band, int(list.size())});
            list.append(o);
        }
        s.selection = added;
        s.band = band;
    });
    return added;
}

QList<ObjectRef> DesignDocument::duplicateObjects(const QList<ObjectRef>& refs)
{
    const QList<ObjectRef> targets = valid(refs);
    if (targets.isEmpty())
        return {};
    QList<ObjectRef> added;
    edit(QStringLiteral("复制一份"), [&](ReportPage& p, State& s) {
        QSet<QString> taken = takenNames(p);
        for (const ObjectRef& r : targets) {
            ReportObject copy = objectAt(p, r);
            copy.name = takeName(&taken, namePrefix(copy));
            // The copy lands 2 mm right and down of its source, at the end of the same list, so it
            // is drawn on top of it.
            copy.left = clampPx(copy.left + toPx(2));
            copy.top = clampPx(copy.top + toPx(2));
            QList<ReportObject>& list = objectsOf(p, r.band);
            added.append({r.band, int(list.size())});
            list.append(copy);
        }
        s.selection = added;
    });
    return added;
}

ObjectRef DesignDocument::insertObject(int band, ReportObject object)
{
    // A band outside the page returns a default ObjectRef and makes no step.
    if (band < ObjectRef::NoBand || band >= page().bands.size())
        return {};
    if (object.className.isEmpty())
        object.className = objectClassName(object.kind);
    ObjectRef added;
    edit(QStringLiteral("插入"), [&](ReportPage& p, State& s) {
        QSet<QString> taken = takenNames(p);
        object.name = takeName(&taken, namePrefix(object));
        object.left = clampPx(object.left);
        object.top = clampPx(object.top);
        object.width = clampPx(object.width);
        object.height = clampPx(object.height);
        QList<ReportObject>& list = objectsOf(p, band);
        // The new object is appended, so it is drawn above the band's existing objects; added is
        // filled inside the edit and returned to the caller.
        added = {band, int(list.size())};
        list.append(object);
        s.selection = {added};
        s.band = band;
    });
    return added;
}

void DesignDocument::changeObjects(const QList<ObjectRef>& refs, const QString& what,
                                   const std::function<void(ReportObject&)>& change)
{
    const QList<ObjectRef> targets = valid(refs);
    if (targets.isEmpty())
        return;
    edit(
        what,
        [&](ReportPage& p, State&) {
            for (const ObjectRef& r : targets)
                change(objectAt(p, r));
        },
        what + refsKey(targets));
}

} // namespace designer
