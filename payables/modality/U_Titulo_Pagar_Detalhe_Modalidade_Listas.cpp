// The banks whose payment forms come from the database (Banrisul, Safra, Sofisa, Sicoob): their four
// lists, reloaded for the paying bank, and for each bank the routine that shows the page of its code
// and the one that gives a new row the defaults of that code and clears what it does not use.
#include "payables/modality/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "framework/Componentes.h"
#include "globals/RotinasTexto.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "core/Exceptions.h"

using namespace U_NORIX;

namespace {

// Used for the captions, whose accents are UTF-8; QLatin1String would garble them and is kept for
// plain names and codes.
QString Utf(const char* s)
{
    return QString::fromUtf8(s);
}

// Codes are compared whole: "1" is not in a set that holds "10".
bool NoConjunto(const QString& codigo, std::initializer_list<const char*> conjunto)
{
    for (const char* c : conjunto)
        if (codigo == QLatin1String(c))
            return true;
    // An empty code is in none of the sets used here, so a row without a modality takes none of
    // the branches that test them.
    return false;
}

} // namespace

// Creates the four lists closed; AbreListasBanco binds and opens them. It has to run before
// CriaControlesListados, which hands the data sources to the lookup combos as plain pointers and
// would pass them on unset.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaConsultasListas()
{
    // Creates a query and its data source together: the query is returned, while the source is
    // written through the reference into the window's own field.
    const auto lista = [this](const char* nome, const char* fonte, const QString& sql, db::TDataSource*& ds) {
        db::TQuery* q = CriaQuery(this, QLatin1String(nome), sql);
        ds = CriaFonte(this, QLatin1String(fonte), q);
        return q;
    };
    // This list is sorted by description. The other three have no ORDER BY, so their order is
    // whatever the database returns. All four use the same parameter name, which lets
    // AbreListasBanco treat them in one loop.
    Q_ModalidadePagFor = lista("Q_ModalidadePagFor", "DS_ModalidadePagFor", QStringLiteral(R"(SELECT /*PRG #6018 */ modalidade_pagamento, descricao_modalidade, codigo_banco, tipo, eviar_observacao
  FROM norix_fin.v_descricao_modalidade_pagto WHERE codigo_banco = :codigo_banco ORDER BY descricao_modalidade)"),
                               DS_ModalidadePagFor);
    Q_FinalidadeDocPagto = lista("Q_FinalidadeDocPagto", "DS_FinalidadeDocPagto", QStringLiteral(R"(SELECT /*PRG #6018 */ finalidade_doc, descricao_finalidade_doc, codigo_banco
  FROM norix_fin.v_finalidade_doc_pagto WHERE codigo_banco = :codigo_banco)"),
                                 DS_FinalidadeDocPagto);
    Q_CompTipoServicoPagto = lista("Q_CompTipoServicoPagto", "DS_CompTipoServicoPagto", QStringLiteral(R"(SELECT /*PRG #6018 */ comp_tipo_servico, descricao_comp_tipo_servico, codigo_banco
  FROM norix_fin.v_comp_tipo_servico_pagto WHERE codigo_banco = :codigo_banco)"),
                                   DS_CompTipoServicoPagto);
    Q_FinalidadeTedPagto = lista("Q_FinalidadeTedPagto", "DS_FinalidadeTedPagto", QStringLiteral(R"(SELECT /*PRG #6018 */ finalidade_ted, descricao_finalidade_ted, codigo_banco
  FROM norix_fin.v_finalidade_ted_pagto WHERE codigo_banco = :codigo_banco)"),
                                 DS_FinalidadeTedPagto);
}

// Must be called again whenever the row's paying bank changes, since each list keeps the rows of
// the bank it was last opened for.
void TF_Titulo_Pagar_Detalhe_Modalidade::AbreListasBanco()
{
    for (db::TQuery* q : {Q_ModalidadePagFor, Q_FinalidadeDocPagto, Q_CompTipoServicoPagto, Q_FinalidadeTedPagto}) {
        // Closed first, because an open query would go on showing the rows of the earlier bank
        // after its parameter changes.
        q->Close();
        q->ParamByName(QStringLiteral("codigo_banco"))->SetAsFloat(Campo("CODIGO_BANCO_MODALIDADE")->AsFloat());
        q->Open();
    }
}

// Builds the tax page for one bank, with the suffix `s` worked into the control names.
// TributoListado finds the controls again by the same names, so a name changed here must be
// changed there too.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaTributoListado(ui::TTabSheet* p, int banco, const QString& s)
{
    // Bank 756 has names of its own, such as DBEditExercicioSicoob. For another bank the suffix
    // makes them: "Sofisa" gives edtExercicioSofisa and edtSofisaTributoNumeroReferencia.
    // TributoListado tells the case by the suffix "Sicoob" instead of the number, so the two must
    // be passed together.
    const bool sicoob = banco == 756;
    const QString exercicioRotulo = QStringLiteral("LblExercicio") + s;
    const QString exercicio = sicoob ? QStringLiteral("DBEditExercicioSicoob") : QStringLiteral("edtExercicio") + s;
    CriaLabel(this, p, exercicioRotulo, QStringLiteral("Exercício"), 8, 52);
    CriaDBEdit(this, p, exercicio, fonte_, QStringLiteral("EXERCICIO"), 8, 68, 90);
    CriaLabel(this, p, sicoob ? QStringLiteral("Label310") : QStringLiteral("lbl") + s + QStringLiteral("TributoNumeroReferencia"),
              QStringLiteral("Nº Referência (Tributo)"), 110, 52);
    CriaDBEdit(this, p, sicoob ? QStringLiteral("DBEdit189") : QStringLiteral("edt") + s + QStringLiteral("TributoNumeroReferencia"),
               fonte_, QStringLiteral("NUMERO_REFERENCIA_TRIBUTO"), 110, 68, 140);
    // The first entry spells out std::tuple so that the list's type can be deduced; the second is
    // converted to it. The field name is part of the control name, as in
    // dbeTributo_VALOR_OUTRAS_ENTIDADESSofisa.
    for (const auto& [legenda, campo, left] : {std::tuple{"Valor Outras Entidades", "VALOR_OUTRAS_ENTIDADES", 262},
                                               {"Valor Receita Bruta Acumulada", "VALOR_RECEITA_BRUTA_ACUMULADA", 400}})
        CriaCampoRotulado<ui::TDBEdit>(this, p, QStringLiteral("dbeTributo_") + Utf(campo) + s, Utf(legenda), fonte_, Utf(campo),
                                      left, 68, 120);
    // The payment code's controls share one panel, so TributoListado can show or hide them with a
    // single call.
    auto* pc = CriaPainel(this, p, QStringLiteral("pnlCodigoPagamento") + s, ui::alNone, 44);
    pc->SetBevelOuter(ui::bvNone);
    pc->SetBounds(4, 96, 380, 44);
    if (sicoob)
        CriaCodigoPagamento(pc, QStringLiteral("Edt_CodigoPagamentoSicoob"), QStringLiteral("SpBCodigoPagamentoSicoob"),
                            QStringLiteral("DBText25"), false, QStringLiteral("Label320"));
    else
        CriaCodigoPagamento(pc, QStringLiteral("edt") + s + QStringLiteral("TributoCodPagamento"),
                            QStringLiteral("btn") + s + QStringLiteral("TributoCodPagamento"),
                            QStringLiteral("ett") + s + QStringLiteral("TributoCodPagamento"), false,
                            QStringLiteral("lbl") + s + QStringLiteral("TributoCodPagamento"));
}

// Adds the controls that need the database lists or differ by bank. The sub-pages and the lists'
// data sources must exist already: pages are found by name and used without a check.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaControlesListados()
{
    const auto pagina = [this](const char* nome) { return Find<ui::TTabSheet>(QLatin1String(nome)); };
    // The combo shows `texto` from the list and keeps `chave` in the row's field `campo`. Its
    // label takes the combo's name with "Lb_" in front and sits 16 above it, so a combo at top 20
    // has its label at 4.
    const auto lookup = [this](ui::TWinControl* pai, const QString& nome, const char* legenda, const char* campo,
                               db::TDataSource* fonte, const char* chave, const char* texto, int left, int top) {
        CriaLabel(this, pai, QStringLiteral("Lb_") + nome, Utf(legenda), left, top - 16);
        return CriaLookupCombo(this, pai, nome, left, top, 230, fonte_, QLatin1String(campo), fonte, QLatin1String(chave),
                               QLatin1String(texto));
    };
    struct TNomes {
        int Banco;
        const char* Sufixo;
        const char* Credito;
        const char* Boleto;
        const char* Tributo;
        const char* Barras;
        const char* FinalidadeCredito;
        const char* Complemento;
        const char* FinalidadeTed;
        const char* FinalidadeBoleto;
        const char* FinalidadeTributo;
        const char* Camara;
        const char* Fgts;
    };
    // Bank 422 is not in this table because it has no finality lookups or FGTS box; its groups are
    // built after the loop.
    const TNomes bancos[] = {
        {41, "Banrisul", "tabBanrisulContaCorrente", "tabBanrisulTT", "tabBanrisulTributo",
         "tabBanrisulContasTributosComCodigoBarras", "ckb_Banrisul_tipo_do_pagamento", "cmbBanrisulComplementoTipoServico",
         "cmbBanrisulFinalidadeTed", "cmbBanrisulTipoPagamento", "cmBanrisulTributoTipoPagamento",
         "rgpBanrisulCamaraCompensacao", "cxDBCheckBox2"},
        {637, "Sofisa", "tabSofisaContaCorrente", "tabSofisaTT", "tabSofisaTributo", "tabSofisaContasTributosComCodigoBarras",
         "DBLookupComboBox6", "DBLookupComboBox7", "DBLookupComboBox8", "DBLookupComboBox9", "DBLookupComboBox10",
         "rgpSofisaCamaraCompensacao", "cxDBCheckBox1"},
        {756, "Sicoob", "TbSCreditoCCSicoob", "TbSDupBancariaSicoob", "TbSTributoSicoob", "TbSContasTributosComCodigoBarrasSicoob",
         "DBLookupComboBox1", "DBLookupComboBox2", "DBLookupComboBox3", "DBLookupComboBox4", "DBLookupComboBox5",
         "cxDBRadioGroup28", "CkBPgtoFGTSSicoob"},
    };
    for (const TNomes& b : bancos) {
        ui::TTabSheet* cc = pagina(b.Credito);
        // This list also feeds the combos of the boleto and tax pages. All three write
        // FINALIDADE_DOC, so a choice made on one page shows on the others.
        lookup(cc, QLatin1String(b.FinalidadeCredito), "Finalidade", "FINALIDADE_DOC", DS_FinalidadeDocPagto, "FINALIDADE_DOC",
               "DESCRICAO_FINALIDADE_DOC", 530, 20);
        lookup(cc, QLatin1String(b.Complemento), "Complemento Tipo Serviço", "COMP_TIPO_SERVICO", DS_CompTipoServicoPagto,
               "COMP_TIPO_SERVICO", "DESCRICAO_COMP_TIPO_SERVICO", 530, 62);
        lookup(cc, QLatin1String(b.FinalidadeTed), "Finalidade TED", "FINALIDADE_TED", DS_FinalidadeTedPagto, "FINALIDADE_TED",
               "DESCRICAO_FINALIDADE_TED", 530, 104);
        lookup(pagina(b.Boleto), QLatin1String(b.FinalidadeBoleto), "Tipo Pagamento", "FINALIDADE_DOC", DS_FinalidadeDocPagto,
               "FINALIDADE_DOC", "DESCRICAO_FINALIDADE_DOC", 610, 60);
        lookup(pagina(b.Tributo), QLatin1String(b.FinalidadeTributo), "Tipo Pagamento", "FINALIDADE_DOC",
               DS_FinalidadeDocPagto, "FINALIDADE_DOC", "DESCRICAO_FINALIDADE_DOC", 400, 116);
        // Only bank 41 gets the third option, with a wider group and three columns instead of two.
        const bool pix = b.Banco == 41;
        // "700" and "018" are the same values that CreditoListado, LimpaCredito and
        // AplicaModalidadeBanrisul write, so the group shows the option matching a value set by
        // code.
        auto* camara = CriaGrupo(cc, QLatin1String(b.Camara), QStringLiteral(" Câmara de Compensação "), "CODIGO_COMPENSACAO",
                                 {{"DOC", "700"}, {"TED", "018"}}, 8, 96, pix ? 300 : 200, pix ? 3 : 2);
        if (pix) {
            // Items and Values run in parallel, so each caption needs its value added in the same
            // place. PIX comes third, at index 2, which is the index
            // rgpBanrisulCamaraCompensacaoClick tests; an option put before it would break that
            // test.
            camara->Items()->Add(QStringLiteral("PIX"));
            camara->Values()->Add(QStringLiteral("009"));
            camara->OnClick = [this, camara](core::TObject*) { rgpBanrisulCamaraCompensacaoClick(camara); };
        }
        auto* fgts = CriaComponente<ui::TDBCheckBox>(this, pagina(b.Barras), QLatin1String(b.Fgts));
        fgts->SetCaption(QStringLiteral("Pagamento de FGTS"));
        fgts->SetBounds(500, 20, 160, 17);   // clear of the code reader's light beside the layout
        // The field holds the text "1" or "0", not a boolean.
        fgts->SetValueChecked(QStringLiteral("1"));
        fgts->SetValueUnchecked(QStringLiteral("0"));
        fgts->SetDataSource(fonte_);
        fgts->SetDataField(QStringLiteral("PAGAMENTO_FGTS"));
        fgts->OnClick = [this, fgts](core::TObject*) { CaixaFgtsClick(fgts); };
    }
    // Safra: its clearing house, document type and occurrence, on both pages.
    ui::TTabSheet* ccSafra = pagina("tabSafraContaCorrente");
    // The group sits in a panel of its own so that AplicaModalidadeSafra can hide it for a cheque.
    auto* camaraSafra = CriaPainel(this, ccSafra, QStringLiteral("pnlSafraCamaraCompensacao"), ui::alNone, 46);
    camaraSafra->SetBevelOuter(ui::bvNone);
    camaraSafra->SetBounds(4, 96, 300, 46);
    // Bank 422 uses its own values for the clearing house, "01", "02" and "03", the ones
    // AplicaModalidadeSafra writes for DOC, TED and CC.
    auto* grupoSafra = CriaGrupo(camaraSafra, QStringLiteral("rgpSafraCamaraCompensacao"), QStringLiteral(" Câmara de Compensação "),
                                 "CODIGO_COMPENSACAO", {{"DOC", "01"}, {"TED", "02"}, {"CC", "03"}}, 2, 2, 290, 3);
    grupoSafra->OnClick = [this, grupoSafra](core::TObject*) { rgpBanrisulCamaraCompensacaoClick(grupoSafra); };
    // Kept in named variables because both pages use them; the lists must outlive the two calls
    // that read them.
    const std::initializer_list<std::pair<const char*, const char*>> documentos{
        {"Duplicata", "DUP"}, {"Nota Fiscal", "NF"}, {"Recibo", "REC"}, {"NFF", "NFF"}, {"Bloqueto", "BLQ"},
        {"Outros", "OUT"}, {"Nota Promissória", "NP"}};
    const std::initializer_list<std::pair<const char*, const char*>> ocorrencias{
        {"Inclusão", "01"}, {"Alteração", "02"}, {"Exclusão", "03"}, {"Autorização", "04"}, {"Bloqueio", "05"},
        {"Desbloqueio", "06"}};
    CriaGrupo(ccSafra, QStringLiteral("rgSafraTipoDocumento"), QStringLiteral(" Tipo Documento "), "TIPO_DOCUMENTO", documentos,
              530, 4, 250, 2);
    CriaGrupo(ccSafra, QStringLiteral("rgSafraCodigoOcorrencia"), QStringLiteral(" Ocorrência "), "INDICATIVO_FORMA_PAGAMENTO",
              ocorrencias, 310, 96, 220, 2);
    ui::TTabSheet* ttSafra = pagina("tabSafraTitulo");
    // Bound to the same fields as the groups on the credit page, so the document type and the
    // occurrence stay with the row when the modality moves it from one page to the other.
    CriaGrupo(ttSafra, QStringLiteral("rgSafraTipoDocumentoTT"), QStringLiteral(" Tipo Documento "), "TIPO_DOCUMENTO",
              documentos, 610, 4, 170, 1);
    CriaGrupo(ttSafra, QStringLiteral("rgSafraCodigoOcorrenciaTT"), QStringLiteral(" Ocorrência "), "INDICATIVO_FORMA_PAGAMENTO",
              ocorrencias, 610, 190, 170, 1);
    // Banrisul: a real PIX key pays the key, not the payee's account.
    for (modalidade::TEntradaPix& e : Pix)
        if (e.Banco == 41)
            e.Tipo->OnClick = [this](core::TObject*) { ckb_Banrisul_tipo_chave_pixClick(); };
}

// Closes or opens the payee's account by the kind of PIX key. It reads the state of the key type
// group, so it has to run after that group has been enabled or disabled.
void TF_Titulo_Pagar_Detalhe_Modalidade::ckb_Banrisul_tipo_chave_pixClick()
{
    auto* tipo = Find<ui::TDBRadioGroup>(QStringLiteral("ckb_Banrisul_tipo_chave_pix"));
    // Items 0 to 3 are real keys. Item 2 in an enabled group gives true and the five account edits
    // are closed; item 4, no choice (-1) or a disabled group gives false and they are open.
    const bool chave = tipo->Enabled() && tipo->ItemIndex() >= 0 && tipo->ItemIndex() <= 3;
    for (const char* e : {"edtBanrisulBancoFornecedor", "edtBanrisulAgenciaFornecedor", "edtBanrisulDigitoAgenciaFornecedor",
                          "edtBanrisulContaCorrenteFornecedor", "edtBanrisulDigitoContaCorrenteFornecedor"})
        ProtegeControle(*Find<ui::TDBEdit>(QLatin1String(e)), !chave);
    // The bank's search button follows the edits; left enabled, it would still offer a choice of
    // bank while the account is closed.
    Find<ui::TControl>(QStringLiteral("btnBanrisulBancoFornecedor"))->SetEnabled(!chave);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::rgpBanrisulCamaraCompensacaoClick(ui::TDBRadioGroup* origem)
{
    // Only the user's own click: a group also follows the record when a routine writes the field,
    // and then shows what the field already holds.
    if (!origem->Enabled() || origem->Value() == Campo("CODIGO_COMPENSACAO")->AsString())
        return;
    auto* grupo = Find<ui::TDBRadioGroup>(QStringLiteral("rgpBanrisulCamaraCompensacao"));
    // Index 2 is the PIX option added in CriaControlesListados.
    const bool pixEscolhido = grupo->ItemIndex() == 2;
    // For modality "45" AplicaModalidadeBanrisul locks this group and opens the PIX controls
    // itself, so a locked group must leave them as they are.
    if (grupo->Enabled()) {
        for (const char* c : {"pnlBanrisulPix", "ckb_Banrisul_tipo_chave_pix", "ckb_Banrisul_tipo_conta_pix"})
            Find<ui::TControl>(QLatin1String(c))->SetEnabled(pixEscolhido);
        ProtegeControle(*Find<ui::TDBMemo>(QStringLiteral("edt_Banrisul_chave_pix")), pixEscolhido);
    }
    const bool transferenciaPix = Codigo() == QLatin1String("45");
    // Outside modality "45" a PIX key has no use, so the key and its type are dropped from a row
    // being edited whichever clearing house was picked.
    if (!transferenciaPix && Editando()) {
        Campo("CHAVE_PIX")->Clear();
        Campo("TIPO_CHAVE")->Clear();
    }
    if (pixEscolhido && !transferenciaPix) {
        ui::Application->MessageBox(
            QStringLiteral("Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\""),
            QStringLiteral(".:: Opção Não Disponível ::."), ui::MB_OK | ui::MB_ICONINFORMATION);
        // Abort leaves by a silent exception, so whatever the caller would do after this handler
        // is skipped as well.
        core::Abort();
    }
}

// Tells the caller whether the paying bank is one of the four handled here; false leaves the work
// to the caller. For each bank the page is set up first and the new row's defaults come after, so
// where both write a field or lock a group on a new row the second routine has the last word.
bool TF_Titulo_Pagar_Detalhe_Modalidade::PassoBancoListado(const QString& m)
{
    switch (Banco()) {
    case 41: AplicaModalidadeBanrisul(m); LimpaCamposBanrisul(m); return true;
    case 422: AplicaModalidadeSafra(m); LimpaCamposSafra(m); return true;
    case 637: AplicaModalidadeSofisa(m); LimpaCamposSofisa(m); return true;
    case 756: AplicaModalidadeSicoob(m); LimpaCamposSicoob(m); return true;
    default: return false;
    }
}

// Undoes what EscondePaginasListadas hid, for one page only: the page control itself and that
// page's tab.
void TF_Titulo_Pagar_Detalhe_Modalidade::MostraPaginaListada(ui::TTabSheet* pagina)
{
    pagina->PageControl()->SetVisible(true);
    pagina->PageControl()->SetActivePage(pagina);
    pagina->SetTabVisible(true);
}

// Gives every modality the same start: no sub-page showing and the payee panel back in view, since
// a tax code may have hidden it. A code that no branch of the caller knows therefore leaves the
// page area hidden. The paying bank must have a tab, as the pointer is used without a check.
modalidade::TAbaBanco* TF_Titulo_Pagar_Detalhe_Modalidade::EscondePaginasListadas(const char* painel)
{
    modalidade::TAbaBanco* aba = AbaDoBanco();
    aba->Paginas->SetVisible(false);
    for (ui::TTabSheet* p : aba->Sub)
        p->SetTabVisible(false);
    Find<ui::TControl>(QLatin1String(painel))->SetVisible(true);
    return aba;
}

// The tax page of Banrisul, Sofisa and Sicoob: the exercise by the code, the reference and the
// payment code only for a DARF Normal; no payee.
void TF_Titulo_Pagar_Detalhe_Modalidade::TributoListado(const QString& m, const QString& s, const char* painelFavorecido)
{
    // The suffix decides which control names apply, just as the bank number does in
    // CriaTributoListado.
    const bool sicoob = s == QLatin1String("Sicoob");
    const QStringList controles =
        sicoob ? QStringList{QStringLiteral("Label310"), QStringLiteral("DBEdit189"), QStringLiteral("pnlCodigoPagamentoSicoob")}
               : QStringList{QStringLiteral("lbl") + s + QStringLiteral("TributoNumeroReferencia"),
                             QStringLiteral("edt") + s + QStringLiteral("TributoNumeroReferencia"),
                             QStringLiteral("pnlCodigoPagamento") + s};
    // For "16" the reference and the payment code appear; for "17" or "18" they are hidden.
    // Setting both ways matters because the controls keep the state the previous code left.
    for (const QString& c : controles)
        Find<ui::TControl>(c)->SetVisible(m == QLatin1String("16"));
    Find<ui::TControl>(QLatin1String(painelFavorecido))->SetVisible(false);
    // "16" and "18" ask for a full date, 8 digits; the other codes ask for month and year, 6
    // digits. The caption and the length limit below both follow this flag and must stay in step.
    const bool dia = NoConjunto(m, {"16", "18"});
    Find<ui::TLabel>(QStringLiteral("LblExercicio") + s)->SetCaption(dia ? QStringLiteral("Exercício (DDMMAAAA)")
                                                                        : QStringLiteral("Exercício (MMAAAA)"));
    Find<ui::TDBEdit>(sicoob ? QStringLiteral("DBEditExercicioSicoob") : QStringLiteral("edtExercicio") + s)
        ->SetMaxLength(dia ? 8 : 6);
}

// The boleto sub-page of a database-listed bank, with the payee bank already typed looked up again.
void TF_Titulo_Pagar_Detalhe_Modalidade::BoletoListado(modalidade::TAbaBanco* aba)
{
    MostraPaginaListada(aba->Sub.value(modalidade::TPagina::Boleto));
    MostraCamposCodBarra();
    // The lookup runs only if the bank has a boleto entry and its payee bank is not blank, so an
    // unfilled row is not looked up.
    if (modalidade::TEntradaBoleto* e = EntradaBoleto(); e && !e->BancoFornecedor->Text().trimmed().isEmpty())
        BancoBoletoExit(*e);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::BarrasListado(modalidade::TAbaBanco* aba)
{
    MostraPaginaListada(aba->Sub.value(modalidade::TPagina::Barras));
    // Nothing chosen (-1) and the first option (0) both give "B"; a later option gives "L". The
    // layout is applied again at each show so that the fields agree with the group.
    if (modalidade::TEntradaArrecadacao* e = EntradaArrecadacao())
        SetaLayoutCtaTriComCodigoBarra(e->TipoLeiaute->ItemIndex() <= 0 ? QStringLiteral("B") : QStringLiteral("L"));
}

// The credit sub-page: the codes in `fixos` fix the clearing house (700 for "03", 018 otherwise)
// and lock its choice; the others free it and, while editing, clear it.
void TF_Titulo_Pagar_Detalhe_Modalidade::CreditoListado(const QString& m, modalidade::TAbaBanco* aba,
                                                        const char* camaraCompensacao, const char* bancoFornecedor,
                                                        std::initializer_list<const char*> fixos)
{
    MostraPaginaListada(aba->Sub.value(modalidade::TPagina::Credito));
    auto* camara = Find<ui::TDBRadioGroup>(QLatin1String(camaraCompensacao));
    // Freed first because the previous code may have locked it; only a code in `fixos` locks it
    // again below.
    camara->SetEnabled(true);
    // A null or zero bank counts as not filled in and is not looked up.
    if (Campo("CODIGO_BANCO_FORNECEDOR")->AsFloat() > 0)
        BancoCreditoExit(Find<ui::TDBEdit>(QLatin1String(bancoFornecedor)), modalidade::Estrita);
    if (NoConjunto(m, fixos)) {
        camara->SetEnabled(false);
        // Only a row already saved and now in edit takes the value here; a new one gets the same
        // value from LimpaCredito, which runs later. "03" gives "700", "41" gives "018".
        if (Modalidade()->State() == db::dsEdit)
            Campo("CODIGO_COMPENSACAO")->SetAsString(m == QLatin1String("03") ? QStringLiteral("700") : QStringLiteral("018"));
    } else if (Editando()) {
        Campo("CODIGO_COMPENSACAO")->Clear();
    }
}

// Sets up the page for the code in layers: a common state first, then what the code changes, and
// at the end the account edits by the kind of key. The codes outside the four sets show no page.
void TF_Titulo_Pagar_Detalhe_Modalidade::AplicaModalidadeBanrisul(const QString& m)
{
    modalidade::TAbaBanco* aba = EscondePaginasListadas("PnlBanrisulFavorecido");
    const bool editando = Editando();
    // A new row must not carry over the clearing house or key type of a code chosen before; the
    // branches below write what the new code needs.
    if (Inserindo()) {
        Campo("CODIGO_COMPENSACAO")->Clear();
        Campo("TIPO_CHAVE")->Clear();
    }
    auto* camara = Find<ui::TDBRadioGroup>(QStringLiteral("rgpBanrisulCamaraCompensacao"));
    if (NoConjunto(m, {"01", "03", "05", "10", "41", "43", "45"})) {
        MostraPaginaListada(aba->Sub.value(modalidade::TPagina::Credito));
        camara->SetEnabled(true);
        // Starts with PIX closed and the account open, as a change from "45" to "01" would
        // otherwise leave the PIX controls enabled.
        for (const char* c : {"pnlBanrisulPix", "ckb_Banrisul_tipo_chave_pix", "ckb_Banrisul_tipo_conta_pix"})
            Find<ui::TControl>(QLatin1String(c))->SetEnabled(false);
        ProtegeControle(*Find<ui::TDBMemo>(QStringLiteral("edt_Banrisul_chave_pix")), false);
        for (const char* e : {"edtBanrisulBancoFornecedor", "edtBanrisulAgenciaFornecedor", "edtBanrisulDigitoAgenciaFornecedor",
                              "edtBanrisulContaCorrenteFornecedor", "edtBanrisulDigitoContaCorrenteFornecedor"})
            ProtegeControle(*Find<ui::TDBEdit>(QLatin1String(e)), true);
        Find<ui::TControl>(QStringLiteral("btnBanrisulBancoFornecedor"))->SetEnabled(true);
        if (Campo("CODIGO_BANCO_FORNECEDOR")->AsFloat() > 0)
            BancoCreditoExit(Find<ui::TDBEdit>(QStringLiteral("edtBanrisulBancoFornecedor")), modalidade::Estrita);
        // Only "01" and "10" leave the choice of clearing house to the user here; for the others
        // it follows from the code.
        camara->SetEnabled(!NoConjunto(m, {"03", "05", "41", "43", "45"}));
        // "01" enters this branch but matches neither inner set, so its clearing house is left
        // alone. "03" and "05" write "700", "41" and "43" write "018", and only while editing.
        if (NoConjunto(m, {"01", "03", "05", "41", "43"})) {
            if (editando && NoConjunto(m, {"03", "05"}))
                Campo("CODIGO_COMPENSACAO")->SetAsString(QStringLiteral("700"));
            else if (editando && NoConjunto(m, {"41", "43"}))
                Campo("CODIGO_COMPENSACAO")->SetAsString(QStringLiteral("018"));
        } else if (m == QLatin1String("45")) {
            // "45" is the PIX transfer: it opens the key controls, and its clearing house can only
            // be "009", so the group is locked.
            for (const char* c : {"pnlBanrisulPix", "ckb_Banrisul_tipo_chave_pix", "ckb_Banrisul_tipo_conta_pix",
                                  "edt_Banrisul_chave_pix"})
                Find<ui::TControl>(QLatin1String(c))->SetEnabled(true);
            ProtegeControle(*Find<ui::TDBMemo>(QStringLiteral("edt_Banrisul_chave_pix")), true);
            camara->SetEnabled(false);
            if (editando)
                Campo("CODIGO_COMPENSACAO")->SetAsString(QStringLiteral("009"));
        }
        // Comes last because it looks at whether the key type group is enabled, which the lines
        // above have just settled. For a code other than "45" the group is disabled and the
        // account stays open.
        ckb_Banrisul_tipo_chave_pixClick();
    } else if (NoConjunto(m, {"20", "30", "31"})) {
        BoletoListado(aba);
    } else if (m == QLatin1String("11")) {
        BarrasListado(aba);
    } else if (NoConjunto(m, {"16", "17", "18"})) {
        MostraPaginaListada(aba->Sub.value(modalidade::TPagina::Tributo));
        // Hides the payee panel that EscondePaginasListadas had just brought back.
        TributoListado(m, QStringLiteral("Banrisul"), "PnlBanrisulFavorecido");
    }
}

// This bank's codes are letters. Four of them share the credit page and two the boleto page; the
// page captions are changed to suit the code.
void TF_Titulo_Pagar_Detalhe_Modalidade::AplicaModalidadeSafra(const QString& m)
{
    modalidade::TAbaBanco* aba = EscondePaginasListadas("PnlSafraFavorecido");
    if (Inserindo()) {
        Campo("CODIGO_COMPENSACAO")->Clear();
        Campo("TIPO_CHAVE")->Clear();
    }
    if (NoConjunto(m, {"CC", "DOC", "TED", "CHQ"})) {
        ui::TTabSheet* cc = aba->Sub.value(modalidade::TPagina::Credito);
        MostraPaginaListada(cc);
        const bool cheque = m == QLatin1String("CHQ");
        // A cheque goes through no clearing house, so the whole panel disappears; it is shown
        // again for the other three codes.
        Find<ui::TControl>(QStringLiteral("pnlSafraCamaraCompensacao"))->SetVisible(!cheque);
        auto* camara = Find<ui::TDBRadioGroup>(QStringLiteral("rgpSafraCamaraCompensacao"));
        if (cheque) {
            cc->SetCaption(QStringLiteral("Cheque Administrativo"));
        } else {
            cc->SetCaption(QStringLiteral("DOC / TED / Crédito em Conta"));
            // DOC writes "01", TED "02" and CC "03". The group is locked afterwards because the
            // code alone decides the value.
            if (Editando())
                Campo("CODIGO_COMPENSACAO")->SetAsString(m == QLatin1String("DOC")   ? QStringLiteral("01")
                                                         : m == QLatin1String("TED") ? QStringLiteral("02")
                                                                                     : QStringLiteral("03"));
            camara->SetEnabled(false);
        }
        for (const char* e : {"edtSafraAgenciaFornecedor", "edtSafraBancoFornecedor", "edtSafraDigitoAgenciaFornecedor",
                              "edtSafraContaCorrenteFornecedor", "edtSafraDigitoContaCorrenteFornecedor"})
            ProtegeControle(*Find<ui::TDBEdit>(QLatin1String(e)), true);
        Find<ui::TControl>(QStringLiteral("btnSafraBancoFornecedor"))->SetEnabled(true);
        if (Campo("CODIGO_BANCO_FORNECEDOR")->AsFloat() > 0)
            BancoCreditoExit(Find<ui::TDBEdit>(QStringLiteral("edtSafraBancoFornecedor")), modalidade::Estrita);
        // On the credit page these two fields are written at each pass while editing, even over a
        // value already there; the boleto branch below fills them only when they are empty.
        if (Editando()) {
            Campo("TIPO_DOCUMENTO")->SetAsString(QStringLiteral("OUT"));
            Campo("INDICATIVO_FORMA_PAGAMENTO")->SetAsString(QStringLiteral("01"));
        }
    } else if (NoConjunto(m, {"CAB", "COB"})) {
        ui::TTabSheet* tt = aba->Sub.value(modalidade::TPagina::Boleto);
        MostraPaginaListada(tt);
        tt->SetCaption(QStringLiteral("Liquidação de cobrança"));
        MostraCamposCodBarra();
        if (modalidade::TEntradaBoleto* e = EntradaBoleto(); e && !e->BancoFornecedor->Text().trimmed().isEmpty())
            BancoBoletoExit(*e);
        // Only blanks are filled, so a document type or occurrence already chosen for the boleto
        // is kept.
        if (Editando())
            for (const auto& [campo, valor] : {std::pair{"TIPO_DOCUMENTO", "OUT"}, {"INDICATIVO_FORMA_PAGAMENTO", "01"}})
                if (Campo(campo)->AsString().isEmpty())
                    Campo(campo)->SetAsString(QLatin1String(valor));
    }
}

// Sofisa and Sicoob show their pages alike but for their names and code sets.
void TF_Titulo_Pagar_Detalhe_Modalidade::AplicaModalidadeSofisa(const QString& m)
{
    modalidade::TAbaBanco* aba = EscondePaginasListadas("pnlSofisaFavorecido");
    const bool editando = Editando();
    if (NoConjunto(m, {"01", "03", "04", "05", "41", "43", "44", "50", "70"})) {
        // "03" fixes the clearing house at "700" and "41", "43" and "44" at "018". "01", "04",
        // "05", "50" and "70" leave it to the user.
        CreditoListado(m, aba, "rgpSofisaCamaraCompensacao", "edtSofisaBancoFornecedor", {"03", "41", "43", "44"});
    } else if (NoConjunto(m, {"30", "31"})) {
        BoletoListado(aba);
    } else if (m == QLatin1String("11")) {
        BarrasListado(aba);
    } else if (NoConjunto(m, {"16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27"})) {
        MostraPaginaListada(aba->Sub.value(modalidade::TPagina::Tributo));
        TributoListado(m, QStringLiteral("Sofisa"), "pnlSofisaFavorecido");
    } else if (NoConjunto(m, {"45", "47"})) {
        MostraPaginaListada(aba->Sub.value(modalidade::TPagina::Pix));
        // "45" pays by key and opens the key type and the key; "47" pays by QR code and opens only
        // that. The two are exclusive, so one flag drives all three controls.
        const bool chave = m == QLatin1String("45");
        // Pix can hold entries of other banks, such as 41, so only those of this bank may be
        // touched.
        for (modalidade::TEntradaPix& e : Pix)
            if (e.Banco == 637) {
                e.Tipo->SetEnabled(chave);
                e.Chave->SetEnabled(chave);
                e.QrCode->SetEnabled(!chave);
            }
        if (editando)
            Campo("FINALIDADE_DOC")->SetAsString(QStringLiteral("01"));   // " Crédito em Conta"
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AplicaModalidadeSicoob(const QString& m)
{
    modalidade::TAbaBanco* aba = EscondePaginasListadas("PnlFavorecidoCPF_CNPJSicoob");
    if (NoConjunto(m, {"01", "03", "05", "41", "43"})) {
        // Here "01" and "05" leave the clearing house to the user; there is no "44" as there is
        // for bank 637.
        CreditoListado(m, aba, "cxDBRadioGroup28", "DBEdit156", {"03", "41", "43"});
    } else if (NoConjunto(m, {"30", "31"})) {
        BoletoListado(aba);
    } else if (m == QLatin1String("11")) {
        BarrasListado(aba);
    } else if (NoConjunto(m, {"16", "17", "18"})) {
        MostraPaginaListada(aba->Sub.value(modalidade::TPagina::Tributo));
        TributoListado(m, QStringLiteral("Sicoob"), "PnlFavorecidoCPF_CNPJSicoob");
    }
}

// Counts digits only, so a CNPJ typed with its punctuation, 18 characters, still counts as 14 and
// gives "J". Anything else, a CPF of 11 digits or an empty field included, gives "F".
QString TF_Titulo_Pagar_Detalhe_Modalidade::PessoaDoFavorecido() const
{
    return Rotinas::SoNumeros(Campo("CNPJ_CPF_FAVORECIDO")->AsString()).size() == 14 ? QStringLiteral("J") : QStringLiteral("F");
}

// The part shared by the four banks on a new row. It must run before the bank's own clearing,
// which may undo some of what is set here.
void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaComum()
{
    // A new form of payment keeps the payee, and so its kind.
    Campo("TIPO_PESSOA_FAVORECIDO")->SetAsString(PessoaDoFavorecido());
    // This default lasts for the tax codes; the credit and boleto codes clear it again with
    // GrupoTributo.
    Campo("TIPO_CONTRIBUINTE")->SetAsFloat(2);
    // A zero stands for no bank and is turned into null. A field that is null already is not
    // written to.
    if (!Campo("CODIGO_BANCO_FORNECEDOR")->IsNull() && Campo("CODIGO_BANCO_FORNECEDOR")->AsFloat() == 0)
        Campo("CODIGO_BANCO_FORNECEDOR")->Clear();
}

// Clears the fields of each group named. Defaults have to be written after the call, since a group
// may include a field that gets one, as GrupoServico does with INDICATIVO_FORMA_PAGAMENTO.
void TF_Titulo_Pagar_Detalhe_Modalidade::Limpa(std::initializer_list<TGrupoCampos> grupos)
{
    const auto limpa = [this](std::initializer_list<const char*> campos) {
        for (const char* c : campos)
            Campo(c)->Clear();
    };
    for (TGrupoCampos g : grupos) {
        switch (g) {
        case GrupoBoleto:
            limpa({"CODIGO_BARRA_BOLETO", "LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2", "LINHA_DIGITAVEL_BLOCO3",
                   "LINHA_DIGITAVEL_BLOCO4", "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO"});
            break;
        case GrupoFgts: limpa({"ID_FGTS", "NUMERO_LACRE_CONECT_SOCIAL", "DIGITO_LACRE_CONECT_SOCIAL"}); break;
        case GrupoTributo:
            limpa({"CODIGO_RECEITA_TRIBUTO", "NUMERO_REFERENCIA_TRIBUTO", "TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE",
                   "NOME_CONTRIBUINTE", "EXERCICIO", "VALOR_OUTRAS_ENTIDADES"});
            break;
        case GrupoCodigoPagamento:
            limpa({"CODIGO_PARAMETRO_PAG_INSS", "DESCRICAO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS"});
            break;
        case GrupoServico: limpa({"CODIGO_COMPENSACAO", "COMP_TIPO_SERVICO", "FINALIDADE_TED", "INDICATIVO_FORMA_PAGAMENTO"}); break;
        // The payee's account is cleared only for PIX codes, where a key or QR code can take its
        // place; the other forms of payment keep it.
        case GrupoConta:
            limpa({"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
                   "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"});
            break;
        }
    }
}

// Empties the boleto entry of the window, which clearing the row's fields with GrupoBoleto does
// not touch. `tipo` also drops the barcode type, from both the row and its label.
void TF_Titulo_Pagar_Detalhe_Modalidade::ReiniciaEntradaBoleto(bool tipo)
{
    if (modalidade::TEntradaBoleto* e = EntradaBoleto()) {
        e->Codigo->Clear();
        if (tipo) {
            Campo("ID_TIPO_CODBAR")->Clear();
            e->RotuloTipo->SetCaption(QString());
        }
    }
    // Closed whether or not the bank has a boleto entry.
    Q_Grid->Close();
}

// Account credits of Banrisul, Sofisa and Sicoob: a new row drops what a boleto or tax left and takes
// the credit's defaults. `credito` is the set whose earlier code keeps the barcode type.
void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaCredito(const QString& m, std::initializer_list<const char*> credito,
                                                      std::initializer_list<const char*> compensacao, const char* grupo,
                                                      bool padroesSeVazios)
{
    // Enabled first, since an earlier code may have locked it; it is locked again below if the new
    // code fixes the clearing house.
    Find<ui::TControl>(QLatin1String(grupo))->SetEnabled(true);
    Limpa({GrupoBoleto, GrupoFgts, GrupoTributo, GrupoCodigoPagamento});
    Campo("INDICATIVO_FORMA_PAGAMENTO")->Clear();
    Campo("VALOR_DOCUMENTO")->Clear();
    // V_ModalidadePagamento still holds the code before this one. Going from "30" to "01" drops
    // the barcode type, as "30" is not a credit; going from "03" to "01" keeps it, and so does a
    // first choice, when there is no earlier code.
    const bool dropTipo = !V_ModalidadePagamento.isEmpty() && !NoConjunto(V_ModalidadePagamento, credito);
    ReiniciaEntradaBoleto(dropTipo);
    // With `padroesSeVazios`, as bank 41 passes it, a value already in the row is kept. Banks 637
    // and 756 pass false, and each change of code writes the three defaults again.
    for (const auto& [campo, padrao] : {std::pair{"FINALIDADE_TED", "5"}, {"FINALIDADE_DOC", "20"}, {"COMP_TIPO_SERVICO", "01"}})
        if (!padroesSeVazios || Campo(campo)->AsString().isEmpty())
            Campo(campo)->SetAsString(QLatin1String(padrao));
    // The field was cleared above, so a new credit starts with "01".
    if (Campo("INDICATIVO_FORMA_PAGAMENTO")->AsString().trimmed().isEmpty())
        Campo("INDICATIVO_FORMA_PAGAMENTO")->SetAsString(QStringLiteral("01"));
    // "03" gives "700" and any other code of the set "018". A code outside the set leaves the
    // field empty for the user to choose.
    if (NoConjunto(m, compensacao)) {
        Find<ui::TControl>(QLatin1String(grupo))->SetEnabled(false);
        Campo("CODIGO_COMPENSACAO")->SetAsString(m == QLatin1String("03") ? QStringLiteral("700") : QStringLiteral("018"));
    } else {
        Campo("CODIGO_COMPENSACAO")->Clear();
    }
    // Stored only at the end, because the barcode type above is decided by the earlier code.
    V_ModalidadePagamento = m;
}

// Clears a new row for a boleto or a tax. The tax fields are cleared only for a boleto; for a tax
// they are kept, apart from those the code does not use.
void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaBoletoOuTributo(const QString& m, bool tributo)
{
    if (!tributo) {
        Limpa({GrupoServico, GrupoFgts, GrupoTributo, GrupoCodigoPagamento, GrupoBoleto});
        Campo("CODIGO_COMPENSACAO")->Clear();
    } else {
        Limpa({GrupoServico, GrupoBoleto});
        Campo("CODIGO_COMPENSACAO")->Clear();
        Campo("VALOR_DOCUMENTO")->Clear();
        // Leaving for a tax drops the barcode type whatever the earlier code was.
        ReiniciaEntradaBoleto(true);
        // Matches TributoListado, which shows the reference and the payment code only for "16".
        // Without this, a change from "16" to "17" would leave hidden values in the row.
        if (m != QLatin1String("16")) {
            Campo("NUMERO_REFERENCIA_TRIBUTO")->Clear();
            Limpa({GrupoCodigoPagamento});
        }
    }
    // Boleto and tax both start with "3"; a credit gets "20" in LimpaCredito.
    Campo("FINALIDADE_DOC")->SetAsString(QStringLiteral("3"));
    // Remembered for the next change of code: LimpaCredito sees "30" or "16" here and drops the
    // barcode type.
    V_ModalidadePagamento = m;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaCamposBanrisul(const QString& m)
{
    // Rows that already exist are never cleared by a change of code; only a row being inserted
    // goes on.
    if (!Inserindo())
        return;
    LimpaComum();
    if (NoConjunto(m, {"01", "03", "10", "41", "43", "45"})) {
        LimpaCredito(m, {"01", "10", "03", "41", "43", "45"}, {"03", "41", "43", "10"}, "rgpBanrisulCamaraCompensacao", true);
        if (m == QLatin1String("45")) {
            // Must follow LimpaCredito, which has just emptied the field because "45" is not among
            // the codes it gives a clearing house to.
            Campo("CODIGO_COMPENSACAO")->SetAsString(QStringLiteral("009"));
            // Item 4 pays by the payee's account, so the account stays. Any other state, no choice
            // included, drops the account and the key, leaving the key free to be filled from the
            // supplier below.
            if (Find<ui::TDBRadioGroup>(QStringLiteral("ckb_Banrisul_tipo_chave_pix"))->ItemIndex() != 4) {
                Limpa({GrupoConta});
                Campo("TIPO_CHAVE")->Clear();
                Campo("CHAVE_PIX")->Clear();
            }
            for (const char* c : {"PIX_QRCODE", "LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2", "LINHA_DIGITAVEL_BLOCO3",
                                  "LINHA_DIGITAVEL_BLOCO4", "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO"})
                Campo(c)->Clear();
            const QVariant fornecedor = detalhe_->Titulo()->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value();
            // Only blanks are filled from the supplier's record, so with item 4 a value already in
            // the row is kept.
            for (const char* c : {"CHAVE_PIX", "TIPO_CHAVE"})
                if (Campo(c)->AsString().isEmpty())
                    Campo(c)->SetAsString(BuscaValorCampo(QStringLiteral("NORIX_MAT.Fornecedor"), QLatin1String(c),
                                                          QStringLiteral("Codigo_Fornecedor"), QString(), fornecedor)
                                              .toString());
            // AplicaModalidadeBanrisul had run before the supplier's key type was loaded, so the
            // account edits are opened or closed again for the type now in the row.
            ckb_Banrisul_tipo_chave_pixClick();
        }
    } else if (NoConjunto(m, {"20", "30", "31"})) {
        LimpaBoletoOuTributo(m, false);
    } else if (NoConjunto(m, {"16", "17", "18"})) {
        LimpaBoletoOuTributo(m, true);
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaCamposSafra(const QString& m)
{
    if (!Inserindo())
        return;
    LimpaComum();
    // Written before the branches, which is possible because none of the groups they clear holds
    // these two fields.
    Campo("INDICATIVO_FORMA_PAGAMENTO")->SetAsString(QStringLiteral("01"));
    Campo("TIPO_DOCUMENTO")->SetAsString(QStringLiteral("OUT"));
    if (NoConjunto(m, {"CC", "DOC", "TED", "CHQ"})) {
        // CODIGO_COMPENSACAO is left out of the clearing, as AplicaModalidadeSafra has already set
        // it for the code.
        Limpa({GrupoBoleto, GrupoFgts, GrupoTributo, GrupoCodigoPagamento});
        Campo("VALOR_DOCUMENTO")->Clear();
        Campo("FINALIDADE_DOC")->Clear();
        // The barcode type stays in the row for a credit, unlike in the boleto branch below, which
        // clears ID_TIPO_CODBAR.
        ReiniciaEntradaBoleto(false);
        V_ModalidadePagamento = m;
    } else if (NoConjunto(m, {"CAB", "COB"})) {
        // Named one by one instead of through GrupoServico, which would also wipe the "01" just
        // written to INDICATIVO_FORMA_PAGAMENTO.
        for (const char* c : {"CODIGO_COMPENSACAO", "COMP_TIPO_SERVICO", "FINALIDADE_TED", "FINALIDADE_DOC", "ID_TIPO_CODBAR"})
            Campo(c)->Clear();
        Limpa({GrupoFgts, GrupoTributo, GrupoCodigoPagamento, GrupoBoleto});
        if (modalidade::TEntradaBoleto* e = EntradaBoleto())
            e->RotuloTipo->SetCaption(QString());
        V_ModalidadePagamento = m;
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaCamposSofisa(const QString& m)
{
    if (!Inserindo())
        return;
    LimpaComum();
    if (NoConjunto(m, {"01", "03", "05", "41", "43", "44", "50", "70"})) {
        // "01", "05", "50" and "70" are not in the second set, so they start with no clearing
        // house.
        LimpaCredito(m, {"01", "03", "05", "41", "43", "44"}, {"03", "41", "43", "44"}, "rgpSofisaCamaraCompensacao", false);
    } else if (NoConjunto(m, {"30", "31"})) {
        LimpaBoletoOuTributo(m, false);
    } else if (NoConjunto(m, {"16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27"})) {
        LimpaBoletoOuTributo(m, true);
    } else if (NoConjunto(m, {"45", "47"})) {
        // A PIX by key or QR code needs no account. FINALIDADE_DOC is not cleared here, so the
        // "01" written by AplicaModalidadeSofisa stands.
        Limpa({GrupoConta});
        for (const char* c : {"TIPO_CHAVE", "CHAVE_PIX", "PIX_QRCODE", "LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2",
                              "LINHA_DIGITAVEL_BLOCO3", "LINHA_DIGITAVEL_BLOCO4", "DATA_VENCIMENTO_BOLETO",
                              "DATA_PAGAMENTO_BOLETO"})
            Campo(c)->Clear();
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaCamposSicoob(const QString& m)
{
    if (!Inserindo())
        return;
    // For a code outside the three sets below, such as "11", this is all that is done to the new
    // row.
    LimpaComum();
    if (NoConjunto(m, {"01", "03", "05", "41", "43"}))
        LimpaCredito(m, {"01", "03", "05", "41", "43"}, {"03", "41", "43"}, "cxDBRadioGroup28", false);
    else if (NoConjunto(m, {"30", "31"}))
        LimpaBoletoOuTributo(m, false);
    else if (NoConjunto(m, {"16", "17", "18"}))
        LimpaBoletoOuTributo(m, true);
}
