#pragma once

#include "report/ReportTemplate.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QUndoStack>

#include <cmath>
#include <functional>

/// The report designer: a template being edited, its selection and its
/// undo history. Every change goes through one of the commands below, each
/// one step of the undo stack; windows only call them.
namespace designer {

/// An object of the page being designed: the band that holds it (NoBand
/// for objects placed on the page itself) and its place in that list,
/// which is also its drawing order.
struct ObjectRef
{
    static constexpr int NoBand = -1;
    int band = NoBand;
    int index = -1;
    auto operator<=>(const ObjectRef&) const = default;
};

enum class AlignMode
{
    Left,
    Right,
    Top,
    Bottom,
    HCenter,
    VCenter
};
enum class SizeMode
{
    Width,
    Height,
    Both
};

/// Millimetres and the template's pixels (96 dpi).
inline double toPx(double mm)
{
    return mm * report::PixelsPerMm;
}
inline double toMm(double px)
{
    return px / report::PixelsPerMm;
}

/// The gap a new band leaves above itself, in pixels (its caption sits there).
constexpr double BandGap = 20;

/// The largest coordinate a template holds (what its reader accepts), in pixels.
constexpr double MaxPx = 100000;
/// A coordinate or size the designer sets: within reach, to a millionth of
/// a pixel. Millimetres times 3.77953 need no more; what arithmetic adds
/// beyond that (nudge after nudge) is not kept.
inline double clampPx(double v)
{
    v = v < -MaxPx ? -MaxPx : (v > MaxPx ? MaxPx : v);
    return std::round(v * 1e6) / 1e6;
}

class DesignDocument : public QObject
{
    Q_OBJECT
public:
    explicit DesignDocument(QObject* parent = nullptr);

    /// Starts over with @p report: first page, nothing selected, no history.
    void setTemplate(report::ReportTemplate report);
    const report::ReportTemplate& report() const { return m_report; }
    int pageIndex() const { return m_page; }
    void setPageIndex(int index);
    const report::ReportPage& page() const;

    QUndoStack* undoStack() { return &m_undo; }
    bool isModified() const { return !m_undo.isClean(); }
    /// The template as it is now is the one on disk.
    void markSaved() { m_undo.setClean(); }

    // Selection: objects, or else one band, or else the page.
    QList<ObjectRef> selection() const { return m_selection; }
    void setSelection(QList<ObjectRef> refs);
    /// The band whose properties are shown when no object is selected; -1 for the page.
    int currentBand() const { return m_band; }
    void selectBand(int band);
    const report::ReportObject* object(const ObjectRef& ref) const;
    /// Where objects of @p band are measured from, in page pixels relative to
    /// the top left margin corner.
    QPointF bandOrigin(int band) const;
    /// The printable width of the page in pixels.
    double printableWidth() const;

    // Commands. Coordinates are pixels at 96 dpi.
    /// Moves objects by @p delta; with @p rehome, an object whose top left
    /// corner lands in another band moves into it (a mouse drag).
    void moveObjects(const QList<ObjectRef>& refs, const QPointF& delta, bool rehome = false);
    /// Nudges with the arrow keys: consecutive nudges of one selection are one step.
    void nudgeObjects(const QList<ObjectRef>& refs, const QPointF& delta);
    void setObjectRect(const ObjectRef& ref, const QRectF& rect);
    void resizeObjects(const QList<ObjectRef>& refs, const QSizeF& delta);
    /// Lines up the objects with the first one of @p refs.
    void alignObjects(const QList<ObjectRef>& refs, AlignMode mode);
    /// Gives the objects the size of the first one of @p refs.
    void sameSize(const QList<ObjectRef>& refs, SizeMode mode);
    void bringToFront(const QList<ObjectRef>& refs);
    void sendToBack(const QList<ObjectRef>& refs);
    void deleteObjects(const QList<ObjectRef>& refs);
    /// The objects as .fr3 text, for the clipboard; empty when there are none.
    QByteArray copyObjects(const QList<ObjectRef>& refs) const;
    /// Inserts copied objects into @p band (new names; moved by @p offset),
    /// selects them and returns their places; none when @p data is not a copy.
    QList<ObjectRef> pasteObjects(const QByteArray& data, int band, const QPointF& offset = {});
    QList<ObjectRef> duplicateObjects(const QList<ObjectRef>& refs);
    /// Adds @p object to @p band with a name of its own, selects it.
    ObjectRef insertObject(int band, report::ReportObject object);
    /// Changes the objects with @p change as one step; @p what names it in
    /// the history; consecutive changes with the same @p what and objects
    /// are one step (typing into a property).
    void changeObjects(const QList<ObjectRef>& refs, const QString& what,
                       const std::function<void(report::ReportObject&)>& change);

    /// Adds a band of @p kind where that kind prints (below the bands that
    /// print before it); returns its index.
    int addBand(report::BandKind kind);
    void removeBand(int band);
    /// The bands below follow the band's lower edge.
    void setBandHeight(int band, double height);
    void changeBand(int band, const QString& what, const std::function<void(report::ReportBand&)>& change);
    /// Page setup; bands that spanned the printable width follow its new width.
    void changePage(const QString& what, const std::function<void(report::ReportPage&)>& change);
    /// A scan of a pre-printed form behind the page: shown, not printed until asked for.
    bool setBackPicture(const QByteArray& imageFile, QString* error);

    /// The name an object or band of @p prefix would get ("Memo7").
    QString uniqueName(const QString& prefix) const;
    /// Whether a page, band or object of the template has this name (any case).
    bool isNameTaken(const QString& name) const;

signals:
    /// The template changed (a command, its undo or redo, a new template).
    void changed();
    void selectionChanged();

private:
    friend class SnapshotCommand;
    struct State
    {
        report::ReportTemplate report;
        QList<ObjectRef> selection;
        int band = -1;
    };
    State state() const { return {m_report, m_selection, m_band}; }
    void restore(const State& state);
    /// Applies @p change to a copy of the page and pushes it as one step
    /// (nothing is pushed when the page does not change).
    void edit(const QString& what, const std::function<void(report::ReportPage&, State&)>& change,
              const QString& mergeKey = {});
    QList<ObjectRef> valid(QList<ObjectRef> refs) const;
    void restack(const QList<ObjectRef>& refs, bool front);
    static QList<ObjectRef> validIn(const report::ReportPage& page, QList<ObjectRef> refs);
    /// Every name of the template (lower case), with @p edited for the page being changed.
    QSet<QString> takenNames(const report::ReportPage& edited) const;
    static QString takeName(QSet<QString>* taken, const QString& prefix);

    report::ReportTemplate m_report;
    int m_page = 0;
    QList<ObjectRef> m_selection;
    int m_band = -1;
    QUndoStack m_undo;
};

/// A new report: A4 portrait, 10 mm margins, the data sets "s" and "d", a
/// report title and a master data band bound to "d".
report::ReportTemplate newReport();

/// What a kind of band is called in the designer ("报表标题", "主数据" …).
QString bandTitle(report::BandKind kind);

/// The class name and name prefix of a kind of object ("TfrxMemoView", "Memo").
QString objectClassName(report::ObjectKind kind);
QString namePrefix(const report::ReportObject& object);

} // namespace designer
