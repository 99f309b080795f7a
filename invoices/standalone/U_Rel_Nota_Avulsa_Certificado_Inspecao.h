#pragma once
// The print parameters of the sanitary inspection certificate or the animal transit guide of an
// emitted outgoing invoice. The dialog prepares the matrix page for the layout the configuration
// names and hands the printing to the print routine of that name; for such a routine it offers the
// consignee and edible checks, a line cleaner and the footer blocks of the customers' forms.
#include <QVariant>

#include "framework/C_Print_Form.h"
#include "globals/RotinasConfiguradas.h"
#include "platform/data/TQuery.h"
#include "platform/report/TRDprint.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Mask.h"
#include "platform/ui/StdCtrls.h"

class TF_Rel_Nota_Avulsa_Certificado_Inspecao;

// The document the fiscal document manager prints it for (its selected row).
struct TDocumentoCertificado {
    QVariant SequencialNota;   // the outgoing invoice's key
    QVariant CodigoEmpresa;
    QString Cidade;            // the issuer's city, " - " and state
    QString NomeEmpresa;
};

// The print routines of certificates and guides the plug-in ships: none.
TRotinasConfiguradas<TF_Rel_Nota_Avulsa_Certificado_Inspecao>& RotinasCertificado();

class TF_Rel_Nota_Avulsa_Certificado_Inspecao : public TF_Print_Form {
    NORIX_CLASS(TF_Rel_Nota_Avulsa_Certificado_Inspecao, TF_Print_Form)
public:
    TF_Rel_Nota_Avulsa_Certificado_Inspecao(core::TComponent* owner, const TDocumentoCertificado& documento);

    ui::TRadioGroup* rgTipoDocumento;
    ui::TEdit* edSerie;
    ui::TEdit* edGrau1;
    ui::TEdit* edGrau2;
    ui::TEdit* edVias;
    ui::TMaskEdit* AdrockDateTimeEdit3;
    ui::TEdit* edNumeroLacre;
    ui::TEdit* edMeioTransporte;
    ui::TEdit* edPlaca;
    ui::TEdit* edtEstabelecimentoOrigem;
    ui::TMemo* Memo1;
    ui::TLabel* LblSIF;
    ui::TEdit* EdtSif;

    db::TQuery* Q_Parametro_Impressao;
    db::TQuery* Q_Verifica_Imprime_Dados;
    db::TQuery* Q_Relatorio;
    db::TQuery* Q_RelatorioKestun;
    rpt::TRDprint* RDprint1;

    // Filled by the print routine; the footer blocks only read them.
    int Col = 0;
    int LinIni = 0;
    double Total_Quantidade = 0;
    double Total_Peso = 0;
    QString Total_Formulario_Qtde;
    QString Consignatario_Ini, Consignatario_Fim, Destino_Ini, Destino_Fim;
    bool ImprimeDiversos = false;
    bool ChecouDiversos = false;
    int layout_comestivel = 0;

    const TDocumentoCertificado& Documento() const { return documento_; }

    // For a print routine.
    void VerificaDiversos();
    int VerificaProdutoComestivelNaoComestivel();
    static QString RemoveChar(const QString& Line);
    void ImprimeTotaisCertificadoSanitario();
    void ImprimeTotaisCertificadoSanitarioKevormin();
    void ImprimeTotaisGuiaTransitoKestun();
    void ImprimeTotaisGuiaTransitoKestunPomberaxtil();
    void ImprimeTotaisGuiaTransitoKevormin();
    void ImprimeTotaisGuiaTransitoHalvemont();

protected:
    void FormShow(core::TObject* Sender) override;
    void B_VisualizaClick(core::TObject* Sender) override;
    void B_ImprimeClick(core::TObject* Sender) override { B_VisualizaClick(Sender); }

private:
    bool metodoC() const;
    bool imprimeDados() const;
    QString campo(const char* nome) const;
    QString pesoTotal() const;
    QString quantidadeTotal() const;
    QString graus() const;
    QString consignatario() const;
    QString destino() const;
    QString vias() const;
    QString meioTransporte() const;
    QString registroInspecao() const;
    QString origemComSif() const;
    // Data in compressed type; the date line in normal type.
    void dado(int linha, int coluna, const QString& texto);
    void linhaData(int linha, int dia, int mes, int ano, core::TDateTime data, const QString& cidade = {},
                   bool anoCurto = false);
    void layoutGuia(const QString& nome);
    void layoutCertificado(const QString& nome);

    TDocumentoCertificado documento_;
    int imprimeDadosCertificado_ = 0;
    bool trocouConsulta_ = false;
};

extern TF_Rel_Nota_Avulsa_Certificado_Inspecao* F_Rel_Nota_Avulsa_Certificado_Inspecao;
