#include "platform/report/ReportBuilder.h"

namespace rpt {

TLabel* TBandBuilder::Label(const QString& name, const QString& caption, double left, double top, double points, bool bold)
{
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

} // namespace rpt
