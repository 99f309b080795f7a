#pragma once
// Printables placed on a band one call each, as report designs list them: made, named, hung on
// the band and positioned (report units, from the band's top left corner).
//
//     rpt::TBandBuilder b(report, detail);
//     b.Label(QStringLiteral("ppLabel1"), QStringLiteral("Cliente:"), 0, 64);
//     b.DBText(QStringLiteral("ppDBCliente"), QStringLiteral("CLIENTE"), 80, 62, 360, 16, 9, true);
#include "platform/report/Report.h"

namespace rpt {

class TBandBuilder {
public:
    TBandBuilder(TReport* report, TBand* band) : report_(report), band_(band) {}
    TBand* Band() const { return band_; }
    void SetBand(TBand* band) { band_ = band; }

    template <class T> T* Add(const QString& name, double left, double top, double width, double height)
    {
        auto* p = new T(report_);
        p->SetName(name);
        p->SetParent(band_);
        p->Left = left;
        p->Top = top;
        p->Width = width;
        p->Height = height;
        return p;
    }
    // A label as wide as its caption in that font (17 units high, as labels are made).
    TLabel* Label(const QString& name, const QString& caption, double left, double top, double points = 8,
                  bool bold = false);
    // A field of the report's data set.
    TDBText* DBText(const QString& name, const QString& field, double left, double top, double width, double height,
                    double points = 8, bool bold = false, TAlignment alignment = taLeftJustify);
    // A line across the band's whole width.
    TShape* BandLine(const QString& name, double top, double height);
    // A form's box: the caption in small type ("ppLabel" + field), the field below it ("ppDB" + field).
    TDBText* CaptionedField(const QString& caption, const QString& field, double left, double top, double width,
                            TAlignment alignment = taLeftJustify);

    struct TColumn {
        QString title;
        QString field;
        double width;
        TAlignment alignment = taLeftJustify;
    };
    // The rows of `rows` as a table on the band: the titles once, then a line per row (a
    // sub-report named `name`, as wide as its columns). Its detail band is the child report's.
    TSubReport* Table(const QString& name, db::TDataSet* rows, double left, double top, const std::vector<TColumn>& columns);
    static constexpr double TableRowHeight = 12;   // of each line of a table

private:
    TReport* report_;
    TBand* band_;
};

} // namespace rpt
