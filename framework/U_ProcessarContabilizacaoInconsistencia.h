/*
 * Declares a form in which one query serves both the grid and the report; the report's layout is
 * built in code by CriaRelatorio.
 */
#pragma once
// TF_ProcessarContabilizacaoInconsistencia: the accounting inconsistencies the server recorded
// when an online accounting failed, in a grid and in a printable report.
#include "framework/C_Single_Form5.h"
#include "platform/report/Report.h"

namespace db { class TQuery; class TDataSource; }
namespace ui { class TcxGrid; class TcxGridLevel; class TcxGridDBTableView; class TcxGridDBColumn; }

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    NORIX_CLASS(TF_ProcessarContabilizacaoInconsistencia, TF_Single_Form5)
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(core::TComponent* owner);

    db::TQuery* Q_Inconsistencia;
    db::TDataSource* DS_Inconsistencia;
    ui::TcxGrid* cxGrid1;
    ui::TcxGridDBTableView* cxGrid1DBTableView1;
    ui::TcxGridLevel* cxGrid1Level1;
    ui::TSpeedButton* B_Imprime;

    // Texts for the report's page header. FormCreate fills them and RelatorioBeforePrint copies
    // them to the labels, so a value assigned in between is the one printed.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    rpt::TReport* Relatorio;
    rpt::TLabel* pplbEmpresa;
    rpt::TLabel* pplbPeriodo;

protected:
    void FormCreate(core::TObject* Sender) override;
    void B_ImprimeClick(core::TObject* Sender);
    void RelatorioBeforePrint(rpt::TReport& Sender);

private:
    void CriaRelatorio();
};
