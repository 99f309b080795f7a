// The option switches of the parameters editor: each box enables, locks or clears the settings
// that depend on it; the return settlement options and their default lists; the notification
// switches; the job-hour fields. Data-aware boxes also click when a row is loaded, so the rules
// that change the row act only while the window is showing (and, where said, while editing), and a
// rule's own writes into bound boxes do not run other rules.
#include "materials/U_Parametros_Materiais_Detalhe.h"

#include "globals/RotinasTexto.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/ui/Dialogs.h"

namespace {

using Form = TF_Parametros_Materiais_Detalhe;

// The caller passes the locked colour because it differs between tabs: the average-cost and
// requisition edits use clMenu, the return and reserve edits clBtnFace. Only the colour changes
// here, so enabling or locking the control remains the caller's step.
void Pinta(ui::TControl* c, bool ligado, ui::TColor desligado)
{
    c->SetColor(ligado ? ui::clWindow : desligado);
}

// Writable or read-only, as the option says; the edit keeps its value.
void Escreve(ui::TDBEdit* e, bool ligado, ui::TColor desligado)
{
    e->SetReadOnly(!ligado);
    Pinta(e, ligado, desligado);
}

// Writes only a value that differs, so that a rule applied at the start does not mark the row changed.
void Define(db::TField* f, const QVariant& valor)
{
    // An invalid or null variant asks for an empty column. Anything else is compared as text, so
    // the integer 0 and a stored "0" count as equal and nothing is written.
    const bool nulo = !valor.isValid() || valor.isNull();
    if (nulo ? f->IsNull() : (!f->IsNull() && f->AsString() == valor.toString()))
        return;
    // An empty flag or amount already reads as 0.
    if (!nulo && f->IsNull() && valor.toString() == QLatin1String("0"))
        return;
    if (nulo)
        f->Clear();
    else
        f->SetValue(valor);
}

// Raises a bool for the life of a scope and then puts back the value it had before, not plain
// false, so a nested use does not lower the flag too early. The destructor also runs when a rule
// leaves by an exception.
struct Flag {
    // Held by reference: the destructor writes to the caller's own flag, which must therefore
    // outlive this object.
    bool& f;
    bool antes;
    explicit Flag(bool& flag) : f(flag), antes(flag) { f = true; }
    ~Flag() { f = antes; }
};

} // namespace

// False until the window shows and again while it is being destroyed. Handlers that ask this first
// leave both the controls and the row alone at those times.
bool TF_Parametros_Materiais_Detalhe::Mostrando() const
{
    return Visible() && !Destroying();
}

// Puts the row into edit when it is not, even if every listed column turns out to be empty. A
// caller that must not start an edit has to test Editando() itself before calling. Names that
// FindField does not know are passed over, and columns already null are not touched.
void TF_Parametros_Materiais_Detalhe::LimpaCampos(std::initializer_list<const char*> colunas)
{
    if (!Editando())
        MainTable->Edit();
    for (const char* c : colunas)
        if (db::TField* f = MainTable->FindField(QLatin1String(c)); f && !f->IsNull())
            f->Clear();
}

// Connects the option controls to their rules through one wrapper, which keeps the two members the
// rules rely on: emRegra_ while a rule runs, and carregando_ while a row is being loaded. A rule
// assigned straight to OnClick would run inside other rules and could take a loaded value for a
// choice of the user.
void TF_Parametros_Materiais_Detalhe::LigaOpcoes()
{
    const auto liga = [this](ui::TControl* c, void (Form::*m)(core::TObject*)) {
        c->OnClick = [this, m, c](core::TObject* s) {
            // A rule's writes into other bound boxes are not clicks of the user.
            if (emRegra_)
                return;
            // Raised until the rule ends. For example, chkUtilizaBRCClick unticks the quality
            // control box; the click this causes returns at the test above, which is why that rule
            // calls the dependent handler itself.
            Flag f(emRegra_);
            // A box also clicks when its row is loaded: then only the controls follow, the row stays.
            ui::TFieldDataLink* link = nullptr;
            // Only these two bound types are asked for their data link. For another kind of
            // control link stays null and the click counts as made by the user.
            if (auto* caixa = dynamic_cast<ui::TDBCheckBox*>(c))
                link = caixa->DataLink();
            else if (auto* grupo = dynamic_cast<ui::TDBRadioGroup*>(c))
                link = grupo->DataLink();
            // Saved and put back by hand rather than with Flag, because the value to set is the
            // result of a test and not simply true.
            const bool antes = carregando_;
            carregando_ = link && link->Loading();
            try {
                (this->*m)(s);
            } catch (...) {
                // Restored before the exception travels on. OpcaoDevolucaoClick ends a refused
                // tick with core::Abort, so this path is taken in normal use and not only on
                // failures.
                carregando_ = antes;
                throw;
            }
            carregando_ = antes;
        };
    };
    liga(DBCheckBox3, &Form::DBCheckBox3Click);
    // Runs the same rule as the line above. That rule reads DBCheckBox3 and not its Sender, so a
    // click here only applies the state of DBCheckBox3 again.
    liga(cbBloquearRequisicaoCodBarras, &Form::DBCheckBox3Click);
    liga(cbControleFaixaNumAtiva, &Form::cbControleFaixaNumAtivaClick);
    liga(cbUtilizaSaidaMateriaisLeituraCodBarras, &Form::cbUtilizaSaidaMateriaisLeituraCodBarrasClick);
    liga(chbUnicaSolicitacao, &Form::chbUnicaSolicitacaoClick);
    liga(ckbUtilizaWorkflowProduto, &Form::ckbUtilizaWorkflowProdutoClick);
    liga(chkUtilizaBRC, &Form::chkUtilizaBRCClick);
    liga(ckbEnviaItensRecepcionadosControleQualidade, &Form::ckbEnviaItensRecepcionadosControleQualidadeClick);
    liga(ckbGerarReservaMateriaisExecucaoPreventivas, &Form::ckbGerarReservaMateriaisExecucaoPreventivasClick);
    liga(DBCheckBox10, &Form::DBCheckBox10Click);
    liga(rdgPercentual, &Form::rdgPercentualClick);
    liga(DBCheckBox6, &Form::DBCheckBox6Click);

    // The four return options share one handler, which finds the box clicked by comparing Sender
    // with its own table. A box added here needs an entry there, or its click does nothing.
    for (ui::TDBCheckBox* c : {ckUtilizaAbatimentotTitulo, chkGerarTituloReceber, ckbGerarAdiantamentoDevolucao,
                               ckbGeraOcorrencia})
        liga(c, &Form::OpcaoDevolucaoClick);
    liga(ckbPermiteAlterarDevFinanceira, &Form::ckbPermiteAlterarDevFinanceiraClick);

    for (ui::TDBCheckBox* c : {chbUtilizaNotifyFollowUP, DBCheckBoxnotificarsoliLiberada,
                               DBCheckBoxnotificarocaprovada, DBCheckBoxnotificanotaenrrada, DBCheckBoxnotifCompra})
        liga(c, &Form::chbUtilizaNotifyFollowUPClick);
    liga(chbUtilizaProcessoWEB, &Form::chbUtilizaProcessoWEBClick);
    liga(dbcMonitorarProcessoCompra, &Form::dbcMonitorarProcessoCompraClick);
    liga(dbcReenviarMonitorarProcessoCompra, &Form::dbcReenviarMonitorarProcessoCompraClick);
    liga(cxSCompraReprovada, &Form::cxSCompraReprovadaClick);
    liga(cxOrdemCompraR, &Form::cxOrdemCompraRClick);
    liga(DBCheckBoxnotfc, &Form::DBCheckBoxnotfcClick);

    // The two hours below go to columns that hold a fraction of a day, and HoraJobSai empties the
    // column when the text cannot be read. edtHoraPrazo works the other way: its handler refuses a
    // wrong hour with a message.
    edtHoraExecCancelaRequisicoes->OnExit = [this](core::TObject*) {
        HoraJobSai(edtHoraExecCancelaRequisicoes, "HR_EXECUCAO_CANCELAMENTO_REQ");
    };
    edtHoraExecucaoJobReserva->OnExit = [this](core::TObject*) {
        HoraJobSai(edtHoraExecucaoJobReserva, "HR_EXECUCAO_RESERVA");
    };
    edtHoraPrazo->OnExit = ui::Method(this, &Form::edtHoraPrazoExit);
}

// ---- General, average-cost, requisition, traceability and purchasing options --------------------

void TF_Parametros_Materiais_Detalhe::DBCheckBox3Click(core::TObject* Sender)
{
    // With the row not in edit the click is ignored entirely, so the discount edit keeps the state
    // and colour it had.
    if (!Editando())
        return;
    const bool ligado = DBCheckBox3->Checked();
    DBEdit5->SetEnabled(ligado);
    Pinta(DBEdit5, ligado, ui::clMenu);
    // The percentage goes to 0, not to null. Going through Define means that a column already at
    // 0, or empty, is left alone and the row is not marked changed for nothing.
    if (!ligado && !carregando_)
        Define(MainTable->FieldByName(QStringLiteral("percentual_desconto_custo")), 0);
}

void TF_Parametros_Materiais_Detalhe::cbControleFaixaNumAtivaClick(core::TObject* Sender)
{
    if (!Mostrando())
        return;
    const bool ligado = cbControleFaixaNumAtiva->Checked();
    // Locked by read-only and not disabled or cleared: the range limits stay in the row and can be
    // edited again once the box is ticked.
    for (ui::TDBEdit* e : {edtSupIni, edtSupFim, edtProdIni, edtProdFim, edtServIni, edtServFim})
        e->SetReadOnly(!ligado);
}

void TF_Parametros_Materiais_Detalhe::cbUtilizaSaidaMateriaisLeituraCodBarrasClick(core::TObject* Sender)
{
    const bool ligado = cbUtilizaSaidaMateriaisLeituraCodBarras->Checked();
    // Applied on each run of the rule, also while a row loads or before the window shows, since it
    // depends only on the box. The clearing below has the stricter conditions.
    HabilitaCodigoBarras(ligado);
    if (!ligado && !carregando_ && Mostrando() && Editando() && cbBloquearRequisicaoCodBarras->Checked()) {
        cbBloquearRequisicaoCodBarras->SetChecked(false);
        // Box and column are both set, so they agree without relying on the box to hand its state
        // to the row. The column name comes from the box's own binding.
        MainTable->FieldByName(cbBloquearRequisicaoCodBarras->DataField())->SetAsString(QStringLiteral("0"));
    }
}

void TF_Parametros_Materiais_Detalhe::chbUnicaSolicitacaoClick(core::TObject* Sender)
{
    // Only the enabled state follows the box and no column is written, so this rule needs no test
    // of the window, the edit state or loading.
    rdgUnicaSolicitacao->SetEnabled(chbUnicaSolicitacao->Checked());
}

void TF_Parametros_Materiais_Detalhe::ckbUtilizaWorkflowProdutoClick(core::TObject* Sender)
{
    if (!Mostrando())
        return;
    const bool ligado = ckbUtilizaWorkflowProduto->Checked();
    edtMotivoInativarInclusao->SetReadOnly(!ligado);
    edtMotivoInativarAlteracao->SetReadOnly(!ligado);
    btnMotivoInativarInclusao->SetEnabled(ligado);
    btnMotivoInativarAlteracao->SetEnabled(ligado);
    // Clears the descriptions together with the two IDs, so that no text stays beside an empty
    // reason. On save ValidaParametros demands both reasons with the option on and clears the IDs
    // with it off.
    if (!ligado && !carregando_ && Editando())
        LimpaCampos({"ID_MOTIVO_INATIVAR_INCLUSAO", "ID_MOTIVO_INATIVAR_ALTERACAO", "DESC_MOTIVO_INATIVAR_INCLUSAO",
                     "DESC_MOTIVO_INATIVAR_ALTERACAO"});
}

void TF_Parametros_Materiais_Detalhe::chkUtilizaBRCClick(core::TObject* Sender)
{
    if (!Mostrando())
        return;
    const bool ligado = chkUtilizaBRC->Checked();
    btnAlterarConfiguracoes->SetEnabled(ligado);
    grdMateriaisBRCCodigoLinha->Editing = ligado;
    edtAlmoxarifadoRecepcao->SetEnabled(ligado);
    btnAlmoxarifadoRecepcao->SetEnabled(ligado);
    // The quality control box depends on this option in turn, and the reason and sector edits
    // depend on that box; switching off has to work down the whole chain.
    ckbEnviaItensRecepcionadosControleQualidade->SetEnabled(ligado);
    // What follows is for the user switching the option off in a row being edited. A loaded row
    // with the option off keeps the warehouse it has stored.
    if (ligado || carregando_ || !Editando())
        return;
    LimpaCampos({"ALMOXARIFADO_RECEP_MATERIAL", "DESC_ALMOXARIFADO_RECEPCAO"});
    ckbEnviaItensRecepcionadosControleQualidade->SetChecked(false);
    Define(MainTable->FieldByName(QStringLiteral("BRC_CONTROLE_QUALIDADE")), 0);
    // Called directly because the click caused by SetChecked is ignored while this rule runs. The
    // box is already unticked here, so the call clears the blocking reason and sector and disables
    // their edits and buttons.
    ckbEnviaItensRecepcionadosControleQualidadeClick(ckbEnviaItensRecepcionadosControleQualidade);
}

void TF_Parametros_Materiais_Detalhe::ckbEnviaItensRecepcionadosControleQualidadeClick(core::TObject* Sender)
{
    if (!Mostrando())
        return;
    const bool ligado = ckbEnviaItensRecepcionadosControleQualidade->Checked();
    // Editando() is not tested: LimpaCampos puts the row into edit when needed. While a row loads
    // only the controls below follow.
    if (!ligado && !carregando_)
        LimpaCampos({"BRC_BLOQUEIO_RECEPCAO_MOTIVO", "CODIGO_BRC_BLOQ_REC_MOTIVO", "DESCRICAO_BRC_BLOQ_REC_MOTIVO",
                     "BRC_BLOQUEIO_RECEPCAO_SETOR", "CODIGO_BRC_BLOQ_REC_SETOR", "DESCRICAO_BRC_BLOQ_REC_SETOR"});
    Habilita({edtSetorResponsavelBRC, btnSetorResponsavelBRC, edtMotivoBloqueioBRC, btnMotivoBloqueioBRC}, ligado);
}

void TF_Parametros_Materiais_Detalhe::ckbGerarReservaMateriaisExecucaoPreventivasClick(core::TObject* Sender)
{
    if (!Mostrando())
        return;
    const bool ligado = ckbGerarReservaMateriaisExecucaoPreventivas->Checked();
    // The warehouse, days and hour stay in the row when the option goes off, only locked.
    // ValidaParametros checks them only with the option on, so values left behind do not stop a
    // save.
    for (ui::TDBEdit* e : {edtAlmoxarifadoReserva, edtDiasExecucaoReserva, edtHoraExecucaoJobReserva})
        Escreve(e, ligado, ui::clBtnFace);
    btnAlmoxarifadoReserva->SetEnabled(ligado);
}

void TF_Parametros_Materiais_Detalhe::DBCheckBox10Click(core::TObject* Sender)
{
    if (!Editando() || !Mostrando() || carregando_)
        return;
    // Sets the days to 0 but leaves the hour in its column; the hour edit is merely disabled.
    const auto desliga = [this] {
        for (ui::TDBEdit* e : {DBEdit20, edtHoraExecCancelaRequisicoes}) {
            e->SetEnabled(false);
            Pinta(e, false, ui::clMenu);
        }
        MainTable->FieldByName(QStringLiteral("DIAS_REQUISICAO"))->SetAsInteger(0);
    };
    const auto liga = [this] {
        for (ui::TDBEdit* e : {DBEdit20, edtHoraExecCancelaRequisicoes}) {
            e->SetEnabled(true);
            Pinta(e, true, ui::clMenu);
        }
        // Focusing a control that is hidden or disabled raises an error, so the days edit takes
        // the focus only when it can, for instance not while its tab is hidden.
        if (DBEdit20->CanFocus())
            DBEdit20->SetFocus();
    };
    // Asked before any dependent control changes. Anything but Yes, closing the dialog included,
    // counts as a refusal.
    if (DBCheckBox10->Checked()
        && ui::MessageDlg(QStringLiteral("As requisições não atendidas serão canceladas automaticamente a partir do "
                                         "próximo dia. Confirma a operação ?"),
                          ui::mtConfirmation, {ui::mbYes, ui::mbNo})
               != ui::mrYes) {
        DBCheckBox10->SetChecked(false);
        MainTable->FieldByName(QStringLiteral("CANCELAR_REQUISICAO_AUTOMATIC"))->SetAsInteger(0);
    }
    // The box is read again because a refusal has just unticked it. Ticked and then answered with
    // No, the box is off, its column is 0, and desliga() disables the edits and sets
    // DIAS_REQUISICAO to 0.
    if (DBCheckBox10->Checked())
        liga();
    else
        desliga();
}

// Turns the text of a job hour into the fraction of a day that the job code adds to a date: 06:00
// is 0.25. It runs when the edit is left and writes the column itself.
void TF_Parametros_Materiais_Detalhe::HoraJobSai(ui::TDBEdit* edit, const char* coluna)
{
    if (!Editando())
        return;
    db::TField* hora = MainTable->FieldByName(QLatin1String(coluna));
    try {
        const QString texto = edit->Text().trimmed();
        // The empty mask reads ":": no hour.
        if (texto.isEmpty() || texto == QLatin1String(":")) {
            hora->Clear();
            return;
        }
        const double valor = Rotinas::TextoParaHora(texto);
        // Leaving the edit without changing the hour writes nothing, so merely tabbing through
        // does not touch the field.
        if (hora->IsNull() || hora->AsFloat() != valor)
            hora->SetAsFloat(valor);
    } catch (const std::exception&) {
        // Text that is not an hour empties the column and lets the user go on. The gap is caught
        // on save, where ValidaParametros asks for the hour if the job's option is on.
        hora->Clear();
    }
}

void TF_Parametros_Materiais_Detalhe::rdgPercentualClick(core::TObject* Sender)
{
    // Item 0 shows the percentage and item 1 the days; with nothing chosen the index is -1 and
    // both are hidden. On save one of the two columns becomes the stored tolerance.
    const int item = rdgPercentual->ItemIndex();
    edtPercentualPrazo->SetVisible(item == 0);
    edtDiasPrazo->SetVisible(item == 1);
}

void TF_Parametros_Materiais_Detalhe::DBCheckBox6Click(core::TObject* Sender)
{
    const bool ligado = DBCheckBox6->Checked();
    Habilita({cxGrid1, b_adiciona_usuario, b_exclui_usuario}, ligado);
    MenuItem1->SetEnabled(ligado);
    MenuItem3->SetEnabled(ligado);
}

// ---- Return settlement options ---------------------------------------------------------------

namespace {

// Ties a return option's box to the code kept in the default columns and to its own flag column.
// The flag column is needed to take back a refused tick.
struct OpcaoDevolucao {
    ui::TDBCheckBox* caixa;
    const char* codigo;
    const char* coluna;
};

} // namespace

void TF_Parametros_Materiais_Detalhe::HabilitaGrupoDevolucao(ui::TDBCheckBox* opcao, bool ligado)
{
    // Keyed by the names of the controls on the form: renaming a box or an edit there means
    // changing it here. Each listed name has to exist, because the result of Find is used at once.
    static const std::pair<const char*, std::vector<const char*>> grupos[] = {
        {"ckUtilizaAbatimentotTitulo", {"edtTipoBaixa", "btnTipoBaixa"}},
        {"chkGerarTituloReceber",
         {"edtEmpresaLocal", "btnEmpresaLocal", "edtMoeda", "btnMoeda", "edtContaContabil", "btnContaContabil",
          "edtEspecieCobrancaTit", "btnEspecieCobrancaTit", "edtEspecieTitulo", "btnEspecieTitulo", "edtAgenteTitulo",
          "btnAgenteTit", "edtDiasVencimento", "rgPermiteGerarBoleto"}},
        {"ckbGerarAdiantamentoDevolucao",
         {"edtEmpresaLocalAdto", "btnEmpresaLocalAdto", "edtEspecieTituloAdto", "btnEspecieTituloAdto",
          "edtTipoBaixaAdto", "btnTipoBaixaAdto", "edtContaContabilAdto", "btnContaContabilAdto", "edtObjetoCustoAdto",
          "btnObjetoCustoAdto"}},
        {"ckbGeraOcorrencia", {"edtOcorrencia", "btnOcorrencia"}},
    };
    for (const auto& [caixa, controles] : grupos) {
        if (opcao->Name() != QLatin1String(caixa))
            continue;
        for (const char* nome : controles) {
            auto* c = Find<ui::TControl>(QLatin1String(nome));
            c->SetEnabled(ligado);
            // Only edits are repainted. Buttons and the radio group are enabled or disabled and
            // keep their colour.
            if (dynamic_cast<ui::TDBEdit*>(c))
                Pinta(c, ligado, ui::clBtnFace);
        }
    }
}

void TF_Parametros_Materiais_Detalhe::OfereceDefaults(const QVariant& suprimento, const QVariant& materiaPrima)
{
    // The order matters: clause list 10 is emptied and filled from the ticked boxes before the two
    // lookup queries are closed and opened again. With AB and OC ticked it receives AB, OC and SD.
    U_NORIX::LimpaClausulaIn(10);
    const std::pair<ui::TDBCheckBox*, const char*> opcoes[] = {{ckUtilizaAbatimentotTitulo, "AB"},
                                                               {chkGerarTituloReceber, "TR"},
                                                               {ckbGerarAdiantamentoDevolucao, "AD"},
                                                               {ckbGeraOcorrencia, "OC"}};
    for (const auto& [caixa, codigo] : opcoes)
        if (caixa->Checked())
            U_NORIX::InsereClausulaIn(10, QString::fromLatin1(codigo));
    // SD goes in whatever is ticked, so the list has at least one code even with the four options
    // off.
    U_NORIX::InsereClausulaIn(10, QStringLiteral("SD"));

    const bool editavel = ckbPermiteAlterarDevFinanceira->Checked();
    const std::tuple<db::TQuery*, ui::TDBLookupComboBox*, QVariant, const char*> defaults[] = {
        {Q_DevolucaoFinanceiraDefault, cmbDevolucaoFinanceiraDefault, suprimento, "DEVOLUCAO_FINANCEIRA_DEFAULT"},
        {Q_DevolucaoFinanceiraDefaultMP, cmbDevolucaoFinanceiraDefaultMP, materiaPrima, "DEVOLUCAO_MT_PRIMA_DEFAULT"}};
    for (const auto& [lista, caixa, proposta, coluna] : defaults) {
        lista->Close();
        lista->Open();
        const bool nula = !proposta.isValid() || proposta.isNull();
        // Outside edit only the lists, the lock and the colour are refreshed; the proposal is
        // dropped and the row keeps its defaults. A null proposal clears the column.
        if (Editando())
            Define(MainTable->FieldByName(QLatin1String(coluna)), nula ? QVariant() : QVariant(proposta.toString()));
        // Bound to its column, the box shows the proposal when its list offers it and no entry otherwise.
        caixa->SetReadOnly(!editavel);
        Pinta(caixa, editavel, ui::clBtnFace);
    }
}

void TF_Parametros_Materiais_Detalhe::OpcaoDevolucaoClick(core::TObject* Sender)
{
    if (!Mostrando())
        return;
    auto* caixa = dynamic_cast<ui::TDBCheckBox*>(Sender);
    const OpcaoDevolucao opcoes[] = {{ckUtilizaAbatimentotTitulo, "AB", "ABATIMENTO_TITULO_DEVOLUCAO"},
                                     {chkGerarTituloReceber, "TR", "GERAR_TITULO_RECEBER"},
                                     {ckbGerarAdiantamentoDevolucao, "AD", "GERA_ADIANTAMENTO_DEVOLUCAO"},
                                     {ckbGeraOcorrencia, "OC", "GERAR_OCORRENCIA"}};
    const OpcaoDevolucao* esta = nullptr;
    for (const OpcaoDevolucao& o : opcoes)
        if (o.caixa == caixa)
            esta = &o;
    if (!esta)
        return;
    const bool marcada = caixa->Checked();
    // A loaded row only has the option's own controls set. The one-option rule below is not
    // applied to it, so a row stored with several options on opens without a message.
    if (carregando_) {
        HabilitaGrupoDevolucao(caixa, marcada);
        return;
    }

    // Both flags are written from their boxes, whichever of the two was clicked, so the row agrees
    // with the screen before the defaults are worked out.
    if (Editando() && (caixa == ckUtilizaAbatimentotTitulo || caixa == chkGerarTituloReceber)) {
        MainTable->FieldByName(QStringLiteral("ABATIMENTO_TITULO_DEVOLUCAO"))
            ->SetAsInteger(ckUtilizaAbatimentotTitulo->Checked() ? 1 : 0);
        MainTable->FieldByName(QStringLiteral("GERAR_TITULO_RECEBER"))->SetAsInteger(chkGerarTituloReceber->Checked() ? 1 : 0);
    }

    QVariant suprimento, materiaPrima;
    // Where the treatment may change per return, several options can be on together and the chosen
    // defaults stand, except one naming the option just unticked: with TR as default, unticking
    // chkGerarTituloReceber gives a null proposal.
    if (ckbPermiteAlterarDevFinanceira->Checked()) {
        const auto proposta = [&](ui::TDBLookupComboBox* box) -> QVariant {
            const QVariant atual = box->KeyValue();
            if (!marcada && atual.isValid() && !atual.isNull() && atual.toString() == QLatin1String(esta->codigo))
                return QVariant();
            return atual;
        };
        suprimento = proposta(cmbDevolucaoFinanceiraDefault);
        materiaPrima = proposta(cmbDevolucaoFinanceiraDefaultMP);
    } else {
        // Where it may not change, one option at a time is allowed, so a tick is refused while
        // another of the four boxes is on.
        bool outra = false;
        for (const OpcaoDevolucao& o : opcoes)
            if (&o != esta && o.caixa->Checked())
                outra = true;
        if (marcada && outra) {
            QString mensagem;
            if (caixa == chkGerarTituloReceber)
                mensagem = QStringLiteral("Para marcar Gerar Título Receber os parâmetros \"Utiliza Abatimento de "
                                          "Título\", \"Gerar Adiantamento\" e \"Gerar Ocorrência\" precisa estar "
                                          "desmarcado! Verifique!");
            else if (caixa == ckUtilizaAbatimentotTitulo)
                mensagem = QStringLiteral("Para marcar Utiliza Abatimento de Título o parâmetro Gerar Título Receber "
                                          "precisa estar desmarcado! Verifique!");
            else if (caixa == ckbGerarAdiantamentoDevolucao)
                mensagem = QStringLiteral("Para marcar Gerar Adiantamento os parâmetros \"Utiliza Abatimento de "
                                          "Título\", \"Gerar Título Receber\" e \"Gerar Ocorrência\" precisa estar "
                                          "desmarcado! Verifique!");
            else
                mensagem = QStringLiteral("Para marcar Gerar Ocorrência os parâmetros \"Utiliza Abatimento de "
                                          "Título\", \"Gerar Título Receber\" e \"Gerar Adiantamento\" precisa estar "
                                          "desmarcado! Verifique!");
            ui::MessageDlg(mensagem, ui::mtError, {ui::mbOK});
            // Taken back before the Abort, since nothing after it runs. With AB on and TR ticked,
            // TR is unticked and GERAR_TITULO_RECEBER returns to 0, while the lists and the
            // controls of the group have not been changed yet.
            caixa->SetChecked(false);
            if (Editando())
                MainTable->FieldByName(QLatin1String(esta->coluna))->SetAsInteger(0);
            core::Abort();
        }
        // A tick proposes this option's code for both defaults. Removing a tick keeps the codes
        // the two boxes show.
        const auto proposta = [&](ui::TDBLookupComboBox* box) -> QVariant {
            if (marcada)
                return QString::fromLatin1(esta->codigo);
            const QVariant atual = box->KeyValue();
            return atual.isValid() && !atual.isNull() ? QVariant(atual.toString()) : QVariant(QString());
        };
        suprimento = proposta(cmbDevolucaoFinanceiraDefault);
        materiaPrima = proposta(cmbDevolucaoFinanceiraDefaultMP);
    }
    OfereceDefaults(suprimento, materiaPrima);
    HabilitaGrupoDevolucao(caixa, marcada);
}

void TF_Parametros_Materiais_Detalhe::ckbPermiteAlterarDevFinanceiraClick(core::TObject* Sender)
{
    if (!Mostrando() || !Editando() || carregando_)
        return;
    const bool permite = ckbPermiteAlterarDevFinanceira->Checked();
    // Turning the permission on sets these three flags, and turning it off clears them.
    // GERAR_OCORRENCIA is not in the list and keeps its value in both cases.
    for (const char* coluna : {"GERA_ADIANTAMENTO_DEVOLUCAO", "ABATIMENTO_TITULO_DEVOLUCAO", "GERAR_TITULO_RECEBER"})
        MainTable->FieldByName(QLatin1String(coluna))->SetAsInteger(permite ? 1 : 0);
    for (ui::TDBCheckBox* c : {ckbGerarAdiantamentoDevolucao, chkGerarTituloReceber, ckUtilizaAbatimentotTitulo})
        HabilitaGrupoDevolucao(c, permite);
    QString proposta;
    if (!permite) {
        const std::pair<ui::TDBCheckBox*, const char*> ordem[] = {{ckUtilizaAbatimentotTitulo, "AB"},
                                                                  {chkGerarTituloReceber, "TR"},
                                                                  {ckbGerarAdiantamentoDevolucao, "AD"},
                                                                  {ckbGeraOcorrencia, "OC"}};
        // The first box still ticked gives the proposal for both defaults, in the order AB, TR,
        // AD, OC. With the permission on the proposal stays empty, and the user has to choose,
        // because the save refuses empty defaults.
        for (const auto& [caixa, codigo] : ordem)
            if (caixa->Checked()) {
                proposta = QString::fromLatin1(codigo);
                break;
            }
    }
    OfereceDefaults(proposta, proposta);
}

// ---- Notification switches -------------------------------------------------------------------

void TF_Parametros_Materiais_Detalhe::chbUtilizaNotifyFollowUPClick(core::TObject* Sender)
{
    const bool ligado = chbUtilizaNotifyFollowUP->Checked();
    for (const char* nome : {"edtAutoTextoFollowUP", "btnAutoTextoOrdemFollowUP", "txtAutoTextoOrdemFollowUP"})
        Find<ui::TControl>(QLatin1String(nome))->SetEnabled(ligado);
    Pinta(Find<ui::TControl>(QStringLiteral("edtAutoTextoFollowUP")), ligado, ui::clMenu);
}

void TF_Parametros_Materiais_Detalhe::chbUtilizaProcessoWEBClick(core::TObject* Sender)
{
    const bool ligado = chbUtilizaProcessoWEB->Checked();
    // Disabling a group box blocks the controls inside it without changing how they look, so the
    // edits are also repainted.
    gbUtilizaProcessoWEB->SetEnabled(ligado);
    Pinta(edtLinkProcessoWEB, ligado, ui::clMenu);
    Pinta(Find<ui::TControl>(QStringLiteral("edtAutoTextoProcessoWEB")), ligado, ui::clMenu);
    Find<ui::TControl>(QStringLiteral("btnAutoTextoProcessoWEB"))->SetEnabled(ligado);
}

void TF_Parametros_Materiais_Detalhe::dbcMonitorarProcessoCompraClick(core::TObject* Sender)
{
    const bool ligado = dbcMonitorarProcessoCompra->Checked();
    Habilita({Find<ui::TControl>(QStringLiteral("DBEAutoTextoMonitorar")), dbeQtdHrSolicitaUrgente,
              dbeQtdHrSolicitaNormal, dbeQtdHrProcessoCompra, dbeQtdHrRequisicaoMaterial,
              dbcReenviarMonitorarProcessoCompra, dbeMonitorarEmailDest, dbeMonitorarEmailDestCC},
             ligado);
    // Called directly, because the resend box has not been clicked although the state of its hours
    // depends on this option too.
    dbcReenviarMonitorarProcessoCompraClick(dbcReenviarMonitorarProcessoCompra);
}

void TF_Parametros_Materiais_Detalhe::dbcReenviarMonitorarProcessoCompraClick(core::TObject* Sender)
{
    // Needs both boxes: with monitoring off the resend hours stay disabled even while the resend
    // box is still ticked.
    dbeQtdHrReenvio->SetEnabled(dbcReenviarMonitorarProcessoCompra->Checked() && dbcMonitorarProcessoCompra->Checked());
}

// Shared rule of the two refused-purchase notifications: the edit, its button and its description
// follow the box, and a user's switching off empties them.
void TF_Parametros_Materiais_Detalhe::ReprovadaClick(ui::TDBCheckBox* caixa, ui::TDBEdit* edit, ui::TSpeedButton* botao,
                                                     ui::TDBText* texto)
{
    const bool ligado = caixa->Checked();
    Habilita({edit, botao, texto}, ligado);
    if (ligado || carregando_)
        return;
    // Emptied as the user would: the column follows when the row is in edit.
    if (Editando() && edit->Field() && !edit->Field()->IsNull())
        edit->Field()->Clear();
    // Runs outside edit as well; the screen is then emptied while the column keeps its value.
    edit->SetText(QString());
    texto->SetCaption(QString());
}

void TF_Parametros_Materiais_Detalhe::cxSCompraReprovadaClick(core::TObject* Sender)
{
    ReprovadaClick(cxSCompraReprovada, edtSCompraR, btnSCompraR, txtSCompraR);
}

void TF_Parametros_Materiais_Detalhe::cxOrdemCompraRClick(core::TObject* Sender)
{
    ReprovadaClick(cxOrdemCompraR, edtOCompraR, btnOCompraR, txtOCompraR);
}

void TF_Parametros_Materiais_Detalhe::DBCheckBoxnotfcClick(core::TObject* Sender)
{
    if (DBCheckBoxnotfc->Checked() || !Mostrando() || !Editando() || carregando_)
        return;
    // Emptying the hour also matters on save: a changed HR_EXECUCAO_PRAZO_ENTREGA is one of the
    // things that make AgendarJobPrazoEntrega handle the job again.
    LimpaCampos({"DESC_ULTIMA_EXEC", "DESC_PROXIMA_EXEC", "HR_EXECUCAO_PRAZO_ENTREGA"});
}

void TF_Parametros_Materiais_Detalhe::edtHoraPrazoExit(core::TObject* Sender)
{
    const QString texto = edtHoraPrazo->Text().trimmed();
    // The empty mask holds no hour to check.
    if (texto.isEmpty() || texto == QLatin1String(":"))
        return;
    // value(1) of a list with a single part gives an empty string, whose conversion fails through
    // okMinuto, so text without a colon is refused instead of reading past the list.
    const QStringList partes = texto.split(QLatin1Char(':'));
    bool okHora = false, okMinuto = false;
    const int h = partes.value(0).trimmed().toInt(&okHora);
    const int m = partes.value(1).trimmed().toInt(&okMinuto);
    // The same limits as in AgendarJobPrazoEntrega, so an hour accepted here can also be
    // scheduled. 23:59 and 7:5 pass; 24:00 and 12:60 are refused.
    if (partes.size() != 2 || !okHora || !okMinuto || h < 0 || h > 23 || m < 0 || m > 59) {
        ui::ShowMessage(QStringLiteral("não é uma hora válida!"));
        core::Abort();
    }
}
