/*
 * Couples a grid of tickable notes to the manager window, which supplies the selection query, the
 * resolving step and the progress text that this class shows.
 */
#pragma once
// TF_eDocContingenciaEPEC: the NF-e issued in EPEC contingency still waiting for authorisation;
// the ticked ones are handed to the manager's resolve, optionally rebuilt first.
#include "framework/C_Single_Form5.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/ui/Ui.h"
#include "platform/ui/db/cxGrid.h"

class TF_eDoc;

class TF_eDocContingenciaEPEC : public TF_Single_Form5 {
    NORIX_CLASS(TF_eDocContingenciaEPEC, TF_Single_Form5)
public:
    TF_eDocContingenciaEPEC(core::TComponent* owner, TF_eDoc* gerenciador);

    ui::TSpeedButton* B_Grava;
    ui::TSpeedButton* b_Resolver;
    ui::TSpeedButton* b_localiza;
    ui::TButton* b_SelecionarTodos;
    ui::TButton* b_DesmarcarTodos;
    ui::TButton* b_InverterSelecao;
    ui::TButton* btnExportaRomaneioExcel;
    ui::TLabel* lblTransmQTD;
    ui::TLabel* lblAutorizadosQTD;
    ui::TLabel* lblErrosQTD;
    ui::TRichEdit* RichProgresso;
    db::TQuery* Q_Nota;
    db::TDataSource* DS_Nota;
    ui::TcxGrid* cxGridNFe;
    ui::TcxGridDBTableView* cxGridNFeDBTableView1;

    // Takes effect at once: the database block commits for this single note.
    void RegerarNFe(double id_nota_fiscal);
    void ProcessaSelecionadas(bool regerar);
    // `modo`: 0 unticks, 1 ticks, 2 inverts the rows shown in the grid.
    void MarcaSelecao(int modo);

protected:
    void FormShow(core::TObject* Sender) override;

private:
    void HabilitaBotoes(bool habilitar);
    void AdicionaProgresso(const QString& texto, ui::TColor cor);
    void CopiaProgressoGerenciador();
    void contadores();

    // Not owned; it must stay alive as long as this window can start a run.
    TF_eDoc* gerenciador_;
    bool vEnviandoSefaz = false;
    // Notes handed over in the last run, shown by contadores(); it is back at 0 while a run is
    // being resolved.
    int qtdEnvio = 0;
};
