#pragma once
// TF_ImprimeDocumento ("Impressão de Documentos"): one document model chosen by its number, its
// parameters asked through controls built from NORIX.MODELO_DOCUMENTO_PARAMETRO, then printed or
// previewed: a report model ("R") by the report engine from its stored template, any other by
// the template engine (one filled document per record of its master queries, made PDF by the
// office suite). VisualizaDocumentoSemTela / ImprimeDocumentoSemTela run a model with the values
// given, the window unshown.
#include "framework/C_Print_Form5.h"
#include "platform/data/TParams.h"

#include <memory>

namespace modelos { class TDadosModelo; }

class TF_ImprimeDocumento : public TF_Print_Form5 {
    NORIX_CLASS(TF_ImprimeDocumento, TF_Print_Form5)
public:
    explicit TF_ImprimeDocumento(core::TComponent* owner);
    ~TF_ImprimeDocumento() override;

    ui::TLabel* Label1;
    ui::TEdit* edtDocumento;
    ui::TSpeedButton* btnDocumento;
    ui::TLabel* lblDocumento;
    ui::TGroupBox* gbParametros;
    db::TQuery* Q_Reports;
    db::TQuery* qryParametros;

    void VisualizaDocumentoSemTela(double ID, const db::TParams& Params, core::TObject* Sender);
    void ImprimeDocumentoSemTela(double ID, const db::TParams& Params, core::TObject* Sender);

    void edtDocumentoExit(core::TObject* Sender);
    void btnDocumentoClick(core::TObject* Sender);

protected:
    void B_VisualizaClick(core::TObject* Sender) override;
    void B_ImprimeClick(core::TObject* Sender) override { B_VisualizaClick(Sender); }

private:
    void edtDocumentoKeyDown(core::TObject* Sender, int& Key, ui::TShiftState Shift);
    void removeControles();
    void criaControles();
    void pesquisaDescricao(const QString& nome);
    void preencheDescricao(const QString& nome);
    void pesquisaLista(const QString& nome);
    QString consultaPesquisa(const QString& nome) const;
    void gravaListas();
    void ligaParametros(db::TQuery* q) const;
    void montaDados(bool pipelines);
    void semTela(double ID, const db::TParams& Params, core::TObject* Sender);

    QString NovoDocumento, AntigoDocumento;
    QString DiretorioTemp;
    std::unique_ptr<modelos::TDadosModelo> dados_;
    QList<ui::TControl*> controles_;      // the parameter rows' controls, removed together
};

extern TF_ImprimeDocumento* F_ImprimeDocumento;
