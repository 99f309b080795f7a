/*
 * Runs the edit window for one row of materials parameters. The constructor builds datasets and
 * tabs; each show then takes the row, reloads the lists that depend on its key or company, and
 * replays click handlers so the enabled controls match the stored values. Picking a company
 * refuses one that already has a row, and saving checks texts and flushes pending entries before
 * the inherited save runs. EmpresaEscolhida feeds the company-dependent queries, so the company
 * box needs its key before they open.
 */
#include "materials/U_Parametros_Materiais_Detalhe.h"

#include "globals/RotinasTexto.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/ui/Dialogs.h"

TF_Parametros_Materiais_Detalhe* F_Parametros_Materiais_Detalhe = nullptr;

// The dataset is only kept here; FormShow assigns it to MainTable. That is why Editando and
// HabilitaRessarcimento, which the constructor already calls, test MainTable for null.
TF_Parametros_Materiais_Detalhe::TF_Parametros_Materiais_Detalhe(core::TComponent* owner, db::TQuery* parametros,
                                                                 db::TDataSource* ds)
    : TF_DetailGrid2(owner), parametros_(parametros)
{
    SetName(QStringLiteral("F_Parametros_Materiais_Detalhe"));
    SetCaption(QStringLiteral("Detalhes de Parâmetros do Módulo Suprimentos"));
    // Wide enough for every tab of the first row to show.
    SetClientWidth(1120);
    SetClientHeight(580);

    CriaConjuntosDados();
    CriaEmpresa(ds);
    CriaAbaGeral(ds);
    CriaAbaMovimentacao(ds);
    CriaAbaCustoMedio(ds);
    CriaAbaRequisicoes(ds);
    CriaAbaNotaEnergia(ds);
    CriaAbaNormativaBRC(ds);
    CriaAbaCompras(ds);
    CriaAbaDevolucao(ds);
    CriaAbaDifal(ds);
    CriaAbaRessarcimento(ds);
    // Has to follow the tab builders, because Habilita dereferences each control it is given.
    HabilitaRessarcimento(false);
    LigaBuscas();
    LigaListas();
    LigaOpcoes();
}

void TF_Parametros_Materiais_Detalhe::Habilita(std::initializer_list<ui::TControl*> controles, bool ligado)
{
    for (ui::TControl* c : controles)
        c->SetEnabled(ligado);
}

TF_Parametros_Materiais_Detalhe::~TF_Parametros_Materiais_Detalhe()
{
    // Another list may have put its own editor in the global since; clearing it unconditionally
    // would take that editor away from the save rules.
    if (F_Parametros_Materiais_Detalhe == this)
        F_Parametros_Materiais_Detalhe = nullptr;
}

// False without a dataset as well as in browse state, so callers can use it as the single test
// before writing to a field.
bool TF_Parametros_Materiais_Detalhe::Editando() const
{
    return MainTable && (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert);
}

// Gives 0 for a null or invalid key, but passes on the -1 that FormShow sets for a new row. Both
// mean no company, so test the result with > 0, not against 0.
double TF_Parametros_Materiais_Detalhe::EmpresaEscolhida() const
{
    const QVariant chave = DBLookupComboBox1->KeyValue();
    return chave.isNull() || !chave.isValid() ? 0 : chave.toDouble();
}

void TF_Parametros_Materiais_Detalhe::HabilitaCodigoBarras(bool ligado)
{
    Habilita({cbBloquearRequisicaoCodBarras, btnIncluiMaterialLeituraCodBarrasObrigatorio,
              btnExcluiMaterialLeituraCodBarrasObrigatorio},
             ligado);
    view_MateriaisLeituraCodBarrasObrigatorioTIPO_CODIGO_BARRA->Editing = ligado;
    // The group box itself is not disabled, so its grey font is what shows that the block is off.
    gbMateriaisLeituraCodBarrasObrigatorio->Font()->SetColor(ligado ? ui::clWindowText : ui::clGray);
}

void TF_Parametros_Materiais_Detalhe::HabilitaDifal(bool ligado)
{
    Habilita({Edt_CodigoFornecedorDifal, SpB_FornecedorDifal, Txt_RazaoSocialFornecedorDifal, Edt_ContaContabilDifal,
              SpB_ContaContabilDifal, Txt_DescContaContabilDifal, RdG_BuscaTipoImpostoDifal,
              Edt_CodigoObjetoCustoDifal, SpB_ObjetoCustoDifal, Txt_DescricaoObjetoCustoDifal,
              Edt_PrefixoDocumentoDifal, SpEdt_DiaVencimentoDifal, RdG_FatorGeradorVencimento,
              CkB_VencimentoProximoMesDifal, CkB_AntecipaVencimentoDifal},
             ligado);
}

void TF_Parametros_Materiais_Detalhe::HabilitaRessarcimento(bool ligado)
{
    Habilita({Edt_CodigoEmpresaLocal, Sp_EmpresaLocal, Edt_SequencialEspecieTitulo, Spb_EspecieTitulo,
              Edt_CodigoContaContabil, Spb_ContaContabil, Edt_IdEspecieCobranca, Spb_EspecieCobranca, Edt_Moeda,
              Spb_Moeda, Edt_PrefixoDocumento, SpE_DiaVencimento, Ckb_VencimentoProximoMes},
             ligado);
    // Bank and current account only serve a collection species of type "CO".
    const db::TField* tipo = MainTable ? MainTable->FindField(QStringLiteral("TIPO_ESPECIE_COBRANCA")) : nullptr;
    // Both conditions must hold: with ligado true and a type other than "CO", the general fields
    // open while bank and account stay disabled. A missing dataset or column also leaves them
    // disabled.
    const bool banco = ligado && tipo && tipo->AsString() == QLatin1String("CO");
    Habilita({Edt_CodigoBanco, Spb_Banco, Edt_SequencialContaCorrente, Spb_ContaCorrente}, banco);
}

void TF_Parametros_Materiais_Detalhe::FormShow(core::TObject* Sender)
{
    PageControl1->SetActivePage(TabSheet1);
    PageControl2->SetActivePage(tsGeral);
    PageControl3->SetActivePage(TabSheet5);

    // The company of a stored row cannot change.
    if (MainTable && MainTable->State() == db::dsInsert) {
        FirstTabField = DBLookupComboBox1;
        DBLookupComboBox1->SetEnabled(true);
        DBLookupComboBox1->SetKeyValue(-1);
    } else {
        FirstTabField = DBComboBox1;
        DBLookupComboBox1->SetEnabled(false);
    }

    TF_DetailGrid2::FormShow(Sender);

    // The rules applied below write into bound boxes; those writes are no clicks of the user.
    struct SemCliques {
        // Being a reference to emRegra_, this lets the destructor drop the flag on every way out
        // of FormShow, including an exception from a query's Open. A plain reset at the end would
        // be skipped then, and the flag would stay true.
        bool& f;
        ~SemCliques() { f = false; }
    } semCliques{emRegra_};
    emRegra_ = true;

    MainTable = parametros_;
    Q_Empresa->Close();
    Q_Empresa->Open();
    // Opening the list shows the row's company again.
    if (MainTable->State() == db::dsInsert)
        DBLookupComboBox1->SetKeyValue(-1);
    else
        DBLookupComboBox1->SetKeyValue(MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());

    // Handlers are called directly here and below, so dependent controls follow the loaded values
    // although nobody clicked.
    DBCheckBox3Click(DBCheckBox3);
    DBEdit20->SetEnabled(DBCheckBox10->Checked());

    // Closing before the parameter changes makes the query fetch again; left open, it would keep
    // the rows of an earlier show.
    Q_Participantes->Close();
    Q_Participantes->ParamByName(QStringLiteral("ID_PARAMETRO_MATERIAIS"))
        ->SetValue(MainTable->FieldByName(QStringLiteral("ID_PARAMETRO_MATERIAIS"))->Value());
    Q_Participantes->Open();
    Q_Compras_Usuarios->Close();
    // Reads the key set in the company box above, so this must stay below that step. A new row
    // passes -1.
    Q_Compras_Usuarios->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(EmpresaEscolhida());
    Q_Compras_Usuarios->Open();

    const bool usuarios = DBCheckBox6->Checked();
    Habilita({b_adiciona_usuario, b_exclui_usuario, cxGrid1}, usuarios);
    MenuItem1->SetEnabled(usuarios);
    MenuItem3->SetEnabled(usuarios);

    rdgUnicaSolicitacao->SetEnabled(chbUnicaSolicitacao->Checked());
    chbUtilizaNotifyFollowUPClick(chbUtilizaNotifyFollowUP);

    qryTipoLigacao->Close();
    qryTipoLigacao->Open();
    qryGrupoTensao->Close();
    qryGrupoTensao->Open();
    chbUtilizaProcessoWEBClick(chbUtilizaProcessoWEB);
    dbcMonitorarProcessoCompraClick(dbcMonitorarProcessoCompra);

    // The tolerance is stored once and entered as a percentage or as days. Without one the entry
    // fields keep the zero they were read with, so an untouched row does not count as changed.
    const QVariant valor = MainTable->FieldByName(QStringLiteral("VALOR_TOLERANCIA_PRAZO_PAGTO"))->Value();
    if (Editando() && !valor.isNull() && valor.isValid()) {
        // Only "P" selects the percentage. A stored 5 goes to PERC_TOLERANCIA_PRAZO_PAGTO for "P"
        // and to DIAS_TOLERANCIA_PRAZO_PAGTO for any other type, an empty one included.
        if (MainTable->FieldByName(QStringLiteral("TIPO_TOLERANCIA_PRAZO_PAGTO"))->AsString() != QLatin1String("P"))
            MainTable->FieldByName(QStringLiteral("DIAS_TOLERANCIA_PRAZO_PAGTO"))->SetValue(valor);
        else
            MainTable->FieldByName(QStringLiteral("PERC_TOLERANCIA_PRAZO_PAGTO"))->SetValue(valor);
    }
    rdgPercentualClick(rdgPercentual);

    const auto ligada = [this](const char* coluna) {
        // Only a stored 1 counts as on; any other number leaves the group off.
        return MainTable->FieldByName(QLatin1String(coluna))->AsInteger() == 1;
    };
    HabilitaGrupoDevolucao(ckbGerarAdiantamentoDevolucao, ligada("GERA_ADIANTAMENTO_DEVOLUCAO"));
    HabilitaGrupoDevolucao(chkGerarTituloReceber, ligada("GERAR_TITULO_RECEBER"));
    HabilitaGrupoDevolucao(ckUtilizaAbatimentotTitulo, ligada("ABATIMENTO_TITULO_DEVOLUCAO"));
    HabilitaGrupoDevolucao(ckbGeraOcorrencia, ligada("GERAR_OCORRENCIA"));
    OfereceDefaults(MainTable->FieldByName(QStringLiteral("DEVOLUCAO_FINANCEIRA_DEFAULT"))->Value(),
                    MainTable->FieldByName(QStringLiteral("DEVOLUCAO_MT_PRIMA_DEFAULT"))->Value());
    ckbGerarReservaMateriaisExecucaoPreventivasClick(ckbGerarReservaMateriaisExecucaoPreventivas);

    Q_MateriaisBRC->Close();
    Q_MateriaisBRC->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(EmpresaEscolhida());
    Q_MateriaisBRC->Open();
    // B_GravaClick posts this dataset separately from the parameters row, if it was put into edit
    // meanwhile.
    Q_CONFIG_NORIX->Close();
    Q_CONFIG_NORIX->Open();
    cbControleFaixaNumAtivaClick(cbControleFaixaNumAtiva);
    chkUtilizaBRCClick(chkUtilizaBRC);
    ckbEnviaItensRecepcionadosControleQualidadeClick(ckbEnviaItensRecepcionadosControleQualidade);

    HabilitaDifal(MainTable->FieldByName(QStringLiteral("GERAR_TITULO_PAGAR_DIFAL"))->AsInteger() == 1);

    // Text that is not a number becomes 0 through toInt.
    plano_contas_unificado = U_NORIX::LeConfiguracao(QStringLiteral("plano_contas_unificado")).toInt();
    ValidaObjetoCustoDaContaContabil = true;
    RdG_BuscaTipoImpostoDifalClick(RdG_BuscaTipoImpostoDifal);

    Q_TipoCodBarras->Close();
    Q_TipoCodBarras->Open();
    Q_MaterialSaidaCodBarras->Close();
    Q_MaterialSaidaCodBarras->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(EmpresaEscolhida());
    Q_MaterialSaidaCodBarras->Open();
    HabilitaCodigoBarras(MainTable->FieldByName(QStringLiteral("CODIGO_BARRAS_SAIDA_MATERIAL"))->AsInteger() == 1);
    // An account of 0 means none is chosen, and the cost object rule is then not applied.
    if (MainTable->FieldByName(QStringLiteral("CONTA_ADTO_OC"))->AsFloat() > 0)
        RegraObjetoCustoAdiantamento(MainTable->FieldByName(QStringLiteral("CONTA_ADTO_OC"))->Value());

    // Anything but "N" enables the group, so a row without a value is treated as switched on.
    HabilitaRessarcimento(MainTable->FieldByName(QStringLiteral("RESSARCIMENTO_AUTOMATICO"))->AsString()
                          != QLatin1String("N"));
}

// Accepts or refuses the picked company. It reaches the row only after the search for an existing
// one finds nothing; without a pick, only the BRC materials are reloaded.
void TF_Parametros_Materiais_Detalhe::DBLookupComboBox1CloseUp(core::TObject* Sender)
{
    if (EmpresaEscolhida() > 0) {
        // A new row has no key before the save: NVL keeps the test meaningful for it.
        core::Owned<db::TQuery> existente(new db::TQuery(this));
        existente->SetDatabaseName(QStringLiteral("Data_Base"));
        existente->SQL.Add(QStringLiteral("SELECT P.* "));
        existente->SQL.Add(QStringLiteral("  FROM NORIX_MAT.PARAMETRO_MATERIAIS P "));
        existente->SQL.Add(QStringLiteral(" WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA "));
        // For a new row the null key becomes -1, so a stored row 7 of the same company passes 7 <>
        // -1 and is found; comparing with null would never match. When row 7 itself is edited, 7
        // <> 7 excludes it.
        existente->SQL.Add(QStringLiteral("   AND P.ID_PARAMETRO_MATERIAIS <> NVL(:ID_PARAMETRO_MATERIAIS, -1) "));
        // The code comes from the record Q_Empresa stands on, not from the key tested above, so
        // that query must be positioned on the picked company.
        existente->ParamByName(QStringLiteral("CODIGO_EMPRESA"))
            ->SetAsFloat(Q_Empresa->FieldByName(QStringLiteral("codigo_empresa"))->AsFloat());
        existente->ParamByName(QStringLiteral("ID_PARAMETRO_MATERIAIS"))
            ->SetValue(MainTable->FieldByName(QStringLiteral("ID_PARAMETRO_MATERIAIS"))->Value());
        existente->Open();
        if (!existente->IsEmpty()) {
            ui::MessageDlg(QStringLiteral("Já existe cadastro de Parâmetros Materiais para esta empresa !"), ui::mtError,
                           {ui::mbOK});
            MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Clear();
            DBLookupComboBox1->SetKeyValue(-1);
            // Focusing a control that cannot take focus raises an error, which would replace the
            // quiet abort below.
            if (DBLookupComboBox1->CanFocus())
                DBLookupComboBox1->SetFocus();
            // Abort raises a silent exception: the company is not written to the row, and the BRC
            // materials are not reloaded.
            core::Abort();
        }
        MainTable->FieldByName(QStringLiteral("codigo_empresa"))
            ->SetValue(Q_Empresa->FieldByName(QStringLiteral("codigo_empresa"))->Value());
    }
    Q_MateriaisBRC->Close();
    Q_MateriaisBRC->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(EmpresaEscolhida());
    Q_MateriaisBRC->Open();
}

// The order matters: the text checks come first, so a refusal leaves the configuration unposted,
// and the inherited save comes last, once the hour is in its field.
void TF_Parametros_Materiais_Detalhe::B_GravaClick(core::TObject* Sender)
{
    const QString obrigatorio = QStringLiteral("Ao marcar a opção de envio de notificação, o auto texto se torna obrigatório!");
    // Pairs each check box with the text it requires. Blanks count as empty, so a checked box with
    // "   " stops the save; the first failing pair ends the loop.
    for (auto [caixa, edit] : {std::pair{cxSCompraReprovada, edtSCompraR}, {cxOrdemCompraR, edtOCompraR}}) {
        if (caixa->Checked() && edit->Text().trimmed().isEmpty()) {
            ui::MessageDlg(obrigatorio, ui::mtWarning, {ui::mbOK});
            core::Abort();
        }
    }

    // Post is valid only on a dataset being edited, so an untouched configuration is passed over.
    if (Q_CONFIG_NORIX->State() == db::dsEdit)
        Q_CONFIG_NORIX->Post();

    if (DBCheckBox10->Checked()) {
        try {
            // A bound edit normally hands over its text when it loses focus. Pushing it now covers
            // a save started while the cursor is still in the box, which would otherwise use the
            // former hour.
            edtHoraExecCancelaRequisicoes->DataLink()->UpdateRecord();
        } catch (const std::exception&) {
            // A text that cannot be stored leaves no hour, and the save's checks refuse the row.
            MainTable->FieldByName(QStringLiteral("HR_EXECUCAO_CANCELAMENTO_REQ"))->Clear();
        }
        HoraJobSai(edtHoraExecCancelaRequisicoes, "HR_EXECUCAO_CANCELAMENTO_REQ");
    }

    TF_DetailGrid2::B_GravaClick(Sender);
}

void TF_Parametros_Materiais_Detalhe::CompraShow(core::TObject* Sender)
{
    DistribUtilCDireta->Font()->SetStyle(0);
}

void TF_Parametros_Materiais_Detalhe::PageControl1Change(core::TObject* Sender)
{
    // Returning to the BRC tab starts at its first inner page, whichever one was open before.
    if (PageControl1->ActivePage() == tbNomativaBRC)
        PageControl5->SetActivePage(PageControl5->Pages(0));
    else if (PageControl1->ActivePage() == tbRequisicoes)
        view_MateriaisLeituraCodBarrasObrigatorio->ViewData()->Expand(true);
}

void TF_Parametros_Materiais_Detalhe::Label26Click(core::TObject* Sender)
{
    if (!Editando())
        return;
    db::TField* f = MainTable->FieldByName(QStringLiteral("COMPRA_ATUALIZA_TABELA_PRECO"));
    // Toggles the flag: 1 becomes 0, while 0, null or any other number becomes 1. The null test
    // keeps an unset flag on the path to 1.
    f->SetAsInteger(!f->IsNull() && f->AsInteger() == 1 ? 0 : 1);
}
