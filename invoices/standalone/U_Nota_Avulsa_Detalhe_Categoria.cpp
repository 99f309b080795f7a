// The order category of the invoice: leaving its edit renumbers the invoice through the list's
// rules and decides which reference panel, tabs and optional panels the window shows, whether
// number, species, series and key can be typed and whether titles are allowed.
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal.h"
#include "globals/U_NORIX.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "invoices/standalone/U_Nota_Avulsa_Comum.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"

using namespace U_NORIX;
using namespace nota_avulsa;

namespace {

// The flags of a category, by name; an unknown category, or an empty flag, reads as zero.
struct TFlagsCategoria {
    // Owns the values read for one category and stays null when the lookup gives none.
    std::unique_ptr<db::TParams> valores;
    QVariant operator()(const char* nome) const
    {
        // Only columns named in the FlagsCategoria call that made this object can be asked for
        // here.
        return valores ? valores->ParamByName(QLatin1String(nome))->Value() : QVariant();
    }
    // An empty variant converts to 0, so tests such as == 1 are simply false for an unknown
    // category and callers need no separate check.
    int inteiro(const char* nome) const { return (*this)(nome).toInt(); }
};

// Reads all the wanted columns with one lookup instead of one per flag.
TFlagsCategoria FlagsCategoria(const QVariant& categoria, const QString& colunas)
{
    return {BuscaRegistroCampos(QStringLiteral("NORIX_VEN.CATEGORIA_PEDIDO"), colunas,
                                QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), QString(), categoria)};
}


} // namespace

void TF_Nota_Avulsa_Detalhe::DBEdit17Enter(core::TObject*)
{
    // Kept for DBEdit17Exit, which renumbers an existing invoice only when the category differs
    // from this one.
    OldCategoria = Nota()->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"))->AsFloat();
}

void TF_Nota_Avulsa_Detalhe::b_categoriaClick(core::TObject*)
{
    // Taking the focus runs DBEdit17Enter if the edit was not yet active, so the old category is
    // stored before the choice replaces it.
    Foca(DBEdit17);
    const QVariant empresa = Nota()->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
    // A category with permissao_empresa = 1 is offered only to companies listed in
    // CATEGORIA_PEDIDO_EMPRESA; with 0 or null it is open to every company.
    Escolhe(DBEdit17,
            PesquisaGlobal(QStringLiteral(R"(SELECT C.DESCRICAO "Descrição", C.SEQUENCIAL_CATEGORIA_PEDIDO "Número"
  FROM NORIX_VEN.Categoria_Pedido C
 WHERE C.permite_nota_avulsa = 1 and C.ativa = 1
   and ((C.permissao_empresa = 1
         and exists (select 1 from NORIX_VEN.CATEGORIA_PEDIDO_EMPRESA E
                      where E.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO
                        and E.CODIGO_EMPRESA = :codigo_empresa))
        or NVL(C.permissao_empresa, 0) = 0)
 ORDER BY C.DESCRICAO)"),
                           2, false, [&](db::TQuery& q) { q.ParamByName(QStringLiteral("codigo_empresa"))->SetValue(empresa); }),
            &TF_Nota_Avulsa_Detalhe::DBEdit17Exit);
}

// Applies the category in a fixed order: flags, document model, number, panels, then the defaults
// that depend on those panels. Later steps read fields and members set by earlier ones, so the
// order must be kept.
void TF_Nota_Avulsa_Detalhe::DBEdit17Exit(core::TObject*)
{
    // Moving the focus to the referenced note below leaves this edit once more: that exit is this one.
    if (saindoCategoria_)
        return;
    saindoCategoria_ = true;
    // The destructor lowers the mark on every way out, an exception included; if it stayed up,
    // later exits would be ignored.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{saindoCategoria_};
    db::TDataSet* n = Nota();
    const auto campo = [&](const char* c) { return n->FieldByName(QLatin1String(c)); };
    const QVariant categoria = campo("SEQUENCIAL_CATEGORIA_PEDIDO")->Value();
    // The extra condition means an inactive category, or one not allowed here, gets no description
    // even when its code exists.
    if (EmEdicao())
        campo("DESCRICAO_CATEGORIA")->SetValue(
            BuscaValorCampo(QStringLiteral("NORIX_VEN.Categoria_Pedido"), QStringLiteral("Descricao"),
                            QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"),
                            QStringLiteral("permite_nota_avulsa = 1 and ativa = 1"), categoria));
    NewCategoria = categoria.toDouble();

    const TFlagsCategoria flags = FlagsCategoria(
        categoria, QStringLiteral("GERA_DOC_SEM_VALIDADE_FISCAL, NOTA_SERVICO_ELETRONICA, SUB_OPERACAO, "
                                  "OBRIGATORIO_TITULO_RECEBER, NFE_PRODUTOR_RURAL, NOTA_TRANSFERENCIA_ICMS"));
    // These members outlive the call. ConfiguraPaineisCategoria below reads some of the same flags
    // again, because it does its own lookup.
    NOTA_SERVICO_ELETRONICA = flags.inteiro("NOTA_SERVICO_ELETRONICA");
    vObrigatorioTituloReceber = flags.inteiro("OBRIGATORIO_TITULO_RECEBER");
    NFE_PRODUTOR_RURAL = flags.inteiro("NFE_PRODUTOR_RURAL");
    NFE_transferencia_icms = flags.inteiro("NOTA_TRANSFERENCIA_ICMS");

    // Without an NF-e record yet the document model is the category's: the lines' natures are
    // checked against the states as that model says, before the list is read again.
    if (EmEdicao() && campo("ID_NOTA_FISCAL")->IsNull()) {
        // The inner join gives no row for a category without a model; both fields are then emptied
        // and valida_cfop becomes 0.
        auto modelo = Comando(QStringLiteral(R"(SELECT /*PRG# 4488*/ M.CODIGO, M.VALIDA_CFOP
  FROM NORIX_VEN.CATEGORIA_PEDIDO C JOIN NORIX_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD
 WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = :CATEGORIA)"));
        modelo->ParamByName(QStringLiteral("CATEGORIA"))->SetValue(categoria);
        modelo->Open();
        campo("MODELO_DOCUMENTO")->SetValue(modelo->IsEmpty() ? QVariant() : modelo->Fields(0)->Value());
        campo("VALIDA_CFOP")->SetValue(modelo->IsEmpty() ? QVariant() : modelo->Fields(1)->Value());
        valida_cfop = campo("VALIDA_CFOP")->AsInteger();
    }
    // A new invoice is renumbered at every exit, one being edited only on a real change: from 12
    // to 12 it keeps its number, from 12 to 15 it gets another.
    if (n->State() == db::dsInsert || (n->State() == db::dsEdit && NewCategoria != OldCategoria))
        Lista()->NumeraPelaCategoria();

    // Looked up once and passed on, so the cancel button and the numbering edits follow the same
    // answer.
    const bool transmitidaFora = NFeTrasmitidaForaSistema();
    B_Cancela->SetEnabled(campo("SITUACAO_NOTA")->AsString() != QLatin1String("C") && !Consulta());
    B_Cancela->SetVisible(transmitidaFora && campo("SITUACAO")->AsString() == QLatin1String("I") && !Consulta());
    HabilitaNumeracao(transmitidaFora);

    // Must run before the tests below: it sets the visibility of PainelNotaReferencia and the
    // value of vCategoria that they read.
    ConfiguraPaineisCategoria();

    if (PainelNotaReferencia->Visible() && EmEdicao()) {
        // Only empty fields receive the invoice's own species and series, so what the user typed
        // is kept.
        if (campo("ESPECIE_REFERENCIADA")->AsString().isEmpty())
            campo("ESPECIE_REFERENCIADA")->SetValue(campo("ESPECIE")->Value());
        if (campo("SERIE_REFERENCIADA")->AsString().isEmpty())
            campo("SERIE_REFERENCIADA")->SetValue(campo("SERIE")->Value());
        // The focus moves only if its tab is in front. This move is what triggers the nested exit
        // stopped by saindoCategoria_.
        if (PageControl1->ActivePage() == TabSheet1)
            Foca(DBEdtNotaRef);
        const QString finalidade = campo("FINALIDADE_EMISSAO")->AsString();
        // Only an empty value or 1 becomes 2; another value already chosen, such as 3, is kept.
        if (finalidade.isEmpty() || finalidade == QLatin1String("1"))
            campo("FINALIDADE_EMISSAO")->SetValue(QStringLiteral("2"));
    }
    // These values replace species and series even when filled, and come after NumeraPelaCategoria
    // so that they prevail.
    if (vCategoria == 1 && EmEdicao()) {
        campo("ESPECIE")->SetValue(Q_Parametros->FieldByName(QStringLiteral("ESPECIE_NFE_SAI_PRODUTOR_RURAL"))->Value());
        campo("SERIE")->SetValue(Q_Parametros->FieldByName(QStringLiteral("SERIE_NFE_SAI_PRODUTOR_RURAL"))->Value());
    }
    // This call can also hide the activity panel; ConfiguraPaineisCategoria only ever shows it.
    MostraAtividadeServico(NOTA_SERVICO_ELETRONICA == 1);
    pnlEmbarque->SetVisible(flags("SUB_OPERACAO").toString() == QLatin1String("EXP"));
    tbsContainer->SetTabVisible(CategoriaInformaOS(NewCategoria));
}

// Tells whether the user is kept from typing the number. Transmission outside the system always
// gives false; otherwise either the numbering control or utiliza_nfe and tipo_ambiente both at 1
// is enough.
bool TF_Nota_Avulsa_Detalhe::NumeracaoAutomatica(bool transmitidaFora) const
{
    // Active is tested first, since a field of a closed dataset has no value to read.
    const bool controlada = Q_Parametros->Active()
                            && Q_Parametros->FieldByName(QStringLiteral("CONTROLA_NUMERACAO_NOTA"))->AsInteger() == 1;
    return !transmitidaFora && (controlada || (utiliza_nfe == 1 && tipo_ambiente == 1));
}

bool TF_Nota_Avulsa_Detalhe::NumeracaoAutomatica()
{
    // For callers that do not already hold the answer about the category.
    return NumeracaoAutomatica(NFeTrasmitidaForaSistema());
}

// Locks or frees the four edits together and gives the key the grey of a disabled edit.
void TF_Nota_Avulsa_Detalhe::HabilitaNumeracao(bool transmitidaFora)
{
    const bool bloqueia = NumeracaoAutomatica(transmitidaFora);
    for (ui::TDBEdit* e : {DBEdit2, DBEdit4, DBEdit5, DBEdit_ChaveAcessoNFe})
        e->SetEnabled(!bloqueia);
    DBEdit_ChaveAcessoNFe->SetColor(bloqueia ? ui::clBtnFace : ui::clWindow);
}

// Chooses the reference panel from the category's flags. The cases exclude each other in order:
// complement, then fiscal coupon, then neither; only the last can show the referenced documents
// tab.
void TF_Nota_Avulsa_Detalhe::ConfiguraPaineisCategoria()
{
    db::TDataSet* n = Nota();
    const TFlagsCategoria flags = FlagsCategoria(
        n->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"))->Value(),
        QStringLiteral("NOTA_COMPLEMENTO, NOTA_SERVICO_ELETRONICA, CUPOM_FISCAL_REFERENCIADO, OPERACAO, INFORMAR_REF_NFE, "
                       "OBRIGATORIO_TITULO_RECEBER, NFE_PRODUTOR_RURAL"));
    NOTA_SERVICO_ELETRONICA = flags.inteiro("NOTA_SERVICO_ELETRONICA");
    vObrigatorioTituloReceber = flags.inteiro("OBRIGATORIO_TITULO_RECEBER");
    vCategoria = flags.inteiro("NFE_PRODUTOR_RURAL");
    // Set once at the end: hiding the tab in use, even for a moment, moves the user to another tab.
    bool referencias = false;
    const bool editando = EmEdicao();
    // OPERACAO follows the category, and DBEdit1Exit reads it to decide whether a blocked customer
    // is refused.
    if (editando)
        n->FieldByName(QStringLiteral("OPERACAO"))->SetValue(flags("OPERACAO"));
    if (NOTA_SERVICO_ELETRONICA == 1)
        MostraAtividadeServico(true);
    // Run only where the coupon panel is hidden, so coupon data the user can no longer see does
    // not stay in the record.
    const auto limpaCupom = [&] {
        for (const char* c : {"SEQUENCIAL_PDV", "NUMERO_CUPOM_FISCAL", "DATA_EMISSAO_CUPOM_FISCAL", "CODIGO_PDV", "NOME_PDV"})
            n->FieldByName(QLatin1String(c))->Clear();
    };
    if (flags.inteiro("NOTA_COMPLEMENTO") == 1) {
        PainelNotaReferencia->SetVisible(true);
        PainelCupomFiscal->SetVisible(false);
        SetClientHeight(700);
        if (editando)
            limpaCupom();
    } else if (flags.inteiro("CUPOM_FISCAL_REFERENCIADO") == 1) {
        PainelNotaReferencia->SetVisible(false);
        PainelCupomFiscal->SetVisible(true);
        SetClientHeight(700);
    } else {
        PainelNotaReferencia->SetVisible(false);
        PainelCupomFiscal->SetVisible(false);
        SetClientHeight(660);
        if (editando)
            limpaCupom();
        referencias = flags.inteiro("INFORMAR_REF_NFE") == 1;
    }
    // Setting the tab only on a real change avoids disturbing the page in use.
    if (TabDocumentosReferenciados->TabVisible() != referencias)
        TabDocumentosReferenciados->SetTabVisible(referencias);
}

void TF_Nota_Avulsa_Detalhe::MostraAtividadeServico(bool mostra)
{
    pnlAtividadeServico->SetVisible(mostra);
    // The header makes room for the service activity only while it is shown.
    Panel1->SetHeight(mostra ? 196 : 150);
}

bool TF_Nota_Avulsa_Detalhe::CategoriaInformaOS(double categoria)
{
    // A missing value converts to 0, so an unknown category reports false.
    return BuscaValorCampo(QStringLiteral("NORIX_VEN.CATEGORIA_PEDIDO"), QStringLiteral("INFORMAR_OS_TERCEIRO"),
                           QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), QString(), categoria)
               .toInt() == 1;
}

// Reads the category from the record, not NewCategoria, so it can be asked before DBEdit17Exit has
// run.
bool TF_Nota_Avulsa_Detalhe::NFeTrasmitidaForaSistema()
{
    return BuscaValorCampo(QStringLiteral("NORIX_VEN.CATEGORIA_PEDIDO"), QStringLiteral("NFE_TRANSMITIDA_FORA_SISTEMA"),
                           QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"), QString(),
                           Nota()->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO"))->Value())
               .toInt() == 1;
}
