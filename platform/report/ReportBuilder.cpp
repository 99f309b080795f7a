/*
 * Puts ready-made printables on the builder's current band: each goes through Add, which names,
 * parents and positions it, and is then given what is particular to its class.
 */
#include "platform/report/ReportBuilder.h"

namespace rpt {

TLabel* TBandBuilder::Label(const QString& name, const QString& caption, double left, double top, double points, bool bold)
{
    // The width starts at 0 because it follows from the caption in the label's font, which is why
    // the font is set before the caption.
    auto* l = Add<TLabel>(name, left, top, 0, 17);
    l->Font.setPointSizeF(points);
    l->Font.setBold(bold);
    l->SetCaption(caption);
    return l;
}

TDBText* TBandBuilder::DBText(const QString& name, const QString& field, double left, double top, double width, double height,
                              double points, bool bold, TAlignment alignment)
{
    auto* t = Add<TDBText>(name, left, top, width, height);
    t->DataField = field;
    t->Alignment = alignment;
    t->Font.setPointSizeF(points);
    t->Font.setBold(bold);
    return t;
}

TShape* TBandBuilder::BandLine(const QString& name, double top, double height)
{
    auto* s = Add<TShape>(name, 0, top, 0, height);
    s->AlignToBand = true;
    return s;
}

// The box is 23 units high, 10 for the caption and 13 for the field. Both names derive from the
// field, so boxing one field twice in a report repeats them.
TDBText* TBandBuilder::CaptionedField(const QString& caption, const QString& field, double left, double top, double width,
                                      TAlignment alignment)
{
    // The caption keeps to its own 10 units, so the value below it never overlaps it.
    Label(QStringLiteral("ppLabel") + field, caption, left, top, 6)->Height = 10;
    return DBText(QStringLiteral("ppDB") + field, field, left, top + 10, width, 13, 8, false, alignment);
}

TSubReport* TBandBuilder::Table(const QString& name, db::TDataSet* rows, double left, double top,
                                const std::vector<TColumn>& columns)
{
    // Designed as tall as its titles and one row; the band grows by the rows beyond.
    auto* sub = Add<TSubReport>(name, left, top, 0, 24);
    TReport* child = sub->ChildReport();
    child->SetDataSet(rows);
    auto* titles = new TBand(child, rbColumnHeader);
    titles->Height = 12;
    auto* detail = new TBand(child, rbDetail);
    detail->Height = TableRowHeight;
    TBandBuilder t(child, nullptr);
    // The sub-report's width doubles as the next column's left edge: widths 60 and 80 put columns
    // at 0 and 60 and leave the table 140 wide.
    for (const TColumn& c : columns) {
        t.SetBand(titles);
        t.Label(name + QStringLiteral("Title") + c.field, c.title, sub->Width, 0, 6, true)->Height = titles->Height;
        t.SetBand(detail);
        // The field stops 4 units short of its column, which keeps neighbouring values apart.
        t.DBText(name + c.field, c.field, sub->Width, 0, c.width - 4, 12, 7, false, c.alignment);
        sub->Width += c.width;
    }
    return sub;
}

} // namespace rpt
