// Which controls of the payable title detail may change: by how the window was opened, the title's
// origin, approval and settlement, the company's parameters and the configuration. The show applies
// the rules in their order, each later one overriding the earlier; then the origin choice.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "payables/U_Titulo_Pagar.h"

using namespace U_NORIX;

namespace {

// The list holds plain control pointers and each one is dereferenced, so an entry must never be
// null.
void Habilita(std::initializer_list<ui::TControl*> controles, bool habilitado)
{
    for (ui::TControl* c : controles)
        c->SetEnabled(habilitado);
}

// Compares the configuration column as a number. A value that does not convert reads as 0, so a
// test against 1 fails and the option counts as off.
bool Configuracao(const char* coluna, double valor)
{
    return LeConfiguracao(QLatin1String(coluna)).toDouble() == valor;
}

// The comparison is exact and case-sensitive, so an empty origin counts as not coming from an
// invoice. It is used both on the stored field ORIGEM and on the value currently chosen in the
// radio group.
bool OrigemDeNota(const QString& origem)
{
    return origem == QLatin1String("M") || origem == QLatin1String("T") || origem == QLatin1String("A");
}

// Buttons 0 to 6 of the origin group off, "Outras Despesas" (3) on; an eighth button keeps its state.
void SoOutrasDespesas(ui::TDBRadioGroup* grupo)
{
    // The count in the condition keeps the index inside a group that has fewer than seven buttons.
    for (int i = 0; i <= 6 && i < grupo->Items()->Count(); ++i)
        grupo->Buttons(i)->SetEnabled(i == 3);
}

} // namespace

// The field's Enabled and ReadOnly and the button always change together, so a lock left by an
// earlier rule is fully undone when replication is off. Rules that need the company open or shut
// regardless of this setting must run after it.
void TF_Titulo_Pagar_Detalhe::EmpresaPorReplicacao()
{
    const bool travada = Configuracao("utiliza_replicacao_dados", 1);
    DBEdit20->SetEnabled(!travada);
    DBEdit20->SetReadOnly(travada);
    b_Empresa->SetEnabled(!travada);
}

void TF_Titulo_Pagar_Detalhe::MostraEmissaoDaNota(bool mostra)
{
    Label32->SetVisible(mostra);
    DBEdit_EmissaoNota->SetVisible(mostra);
}

// Acts only while the title is being inserted. The inputs are opened without conditions; the one
// exception is origin "P" with v_CadastroContrato set, where the origin group stays shut.
void TF_Titulo_Pagar_Detalhe::RegraNovoTitulo()
{
    if (Titulo()->State() != db::dsInsert)
        return;
    const QString origem = Campo("ORIGEM")->AsString();
    RG_Origem->SetEnabled(!(origem == QLatin1String("P") && lista_->v_CadastroContrato));
    Habilita({DBEdit20, b_Empresa, DBEdit15, B_Especie, DBEdit1, DBDateEdit2, DBDateEdit3, DBEdit4, b_indice, DBEdit7,
              DBEdit2, b_Fornecedor},
             true);
    MostraEmissaoDaNota(OrigemDeNota(origem));
    TabSheet6->SetTabVisible(OrigemDeNota(origem));
}

// Splits stored titles into three cases: neither "A" nor "V" opens the inputs; "A" or "V" with an
// origin other than "P" closes them; "A" or "V" with origin "P" opens a shorter list. Nothing
// happens during an insert or when APROVACAO_PAGAMENTO is not 1.
void TF_Titulo_Pagar_Detalhe::RegraControleAprovacao()
{
    if (Titulo()->State() == db::dsInsert || !Configuracao("APROVACAO_PAGAMENTO", 1))
        return;
    const QString situacao = Campo("SITUACAO_APROVACAO")->AsString();
    const QString origem = Campo("ORIGEM")->AsString();
    const bool aprovadoOuVisto = situacao == QLatin1String("A") || situacao == QLatin1String("V");
    // This case returns before the distribution query, so the right to change the distribution is
    // looked up only for titles in "A" or "V".
    if (!aprovadoOuVisto) {
        Habilita({RG_Origem, DBEdit15, B_Especie, DBEdit1, DBDateEdit2, DBDateEdit3, DBEdit4, b_indice, DBEdit7, DBEdit2,
                  b_Fornecedor, AdrockDBCalcEdit4, DBComboBox1, DBDateEdit4},
                 true);
        MostraEmissaoDaNota(OrigemDeNota(origem));
        TabSheet6->SetTabVisible(OrigemDeNota(origem));
        EmpresaPorReplicacao();
        return;
    }
    if (origem != QLatin1String("P")) {
        Habilita({DBEdit13, B_Local, RG_Origem, DBEdit15, B_Especie, DBDateEdit1, DBDateEdit2, DBDateEdit3, DBEdit4,
                  b_indice, DBEdit7, DBEdit2, b_Fornecedor, AdrockDBCalcEdit4, DBComboBox1, DBDateEdit4},
                 false);
        // DBEdit1 is deliberately absent from the closing list above and is opened here, and the
        // two note fields stay writable too.
        DBEdit1->SetEnabled(true);
        TabSheet6->SetTabVisible(true);
        edmObservacao->SetReadOnly(false);
        edmObservacaoPagEletronico->SetReadOnly(false);
    } else {
        RG_Origem->SetEnabled(!lista_->v_CadastroContrato);
        Habilita({DBEdit15, B_Especie, DBEdit1, DBDateEdit2, DBDateEdit3, DBEdit4, b_indice, DBEdit7}, true);
        TabSheet6->SetTabVisible(false);
    }
    EmpresaPorReplicacao();
    // Reads the right of the connected database user. NVL turns a null into 0, meaning no right;
    // with no matching row the three buttons keep the state earlier rules gave them. The result is
    // kept in altera_distribuicao because AtivaDesativaControle needs it again for a title opened
    // only to be looked at.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_AlteraDistribuicao"), QStringLiteral(
        "SELECT /*PRG #4044*/ NVL(ALTERAR_DISTRIBUICAO, 0) ALTERAR_DISTRIBUICAO FROM NORIX_RH.FUNCIONARIO "
        "WHERE USERNAME = USER")));
    q->Open();
    if (q->IsEmpty())
        return;
    altera_distribuicao = q->FieldByName(QStringLiteral("ALTERAR_DISTRIBUICAO"))->AsFloat() != 0;
    Habilita({b_adiciona, b_modifica, b_exclui}, altera_distribuicao);
}

// Both conditions are needed: an integration date alone, or a record number alone, leaves the
// origin group as it was. When both hold, the group is reopened even if the approval rule closed
// it.
void TF_Titulo_Pagar_Detalhe::RegraTituloIntegrado()
{
    if (!Campo("DATA_INTEGRACAO")->IsNull() && Campo("NUMERO_RECNO_DATAFLEX")->AsFloat() != 0)
        RG_Origem->SetEnabled(true);
}

// Works in two stages: the first looks at the stored record number and applies in view mode as
// well, the second needs the title to be in insert or edit. Under any other CALCULO_FATURAMENTO
// the whole rule is skipped.
void TF_Titulo_Pagar_Detalhe::RegrasMetodoC()
{
    if (LeConfiguracao(QStringLiteral("CALCULO_FATURAMENTO")).toString() != QLatin1String("METODO_C"))
        return;
    const QVariant chave = Campo("SEQUENCIAL_TITULO_PAGAR")->Value();
    if (!BuscaValorCampo(QStringLiteral("NORIX_FIN.TITULO_PAGAR"), QStringLiteral("NUMERO_RECNO_DATAFLEX"),
                         QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), QString(), chave)
             .isNull()) {
        Habilita({DBEdit13, B_Local, DBEdit2, b_Fornecedor}, true);
        DBEdit2->SetColor(ui::clWhite);
    }
    if (!Editando())
        return;
    // The due date comes from the dataset on screen, so a change not yet saved already counts,
    // while the other two columns come from the stored row. TRUNC on both dates gives whole days:
    // due on the 10th and today the 8th gives DIAS 2.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_MetodoC"), QStringLiteral(
        "SELECT /*PRG #4044*/ TRUNC(:DATA_VENCIMENTO_ORIGINAL) - TRUNC(SYSDATE) DIAS, NUMERO_RECNO_DATAFLEX,\n"
        "       SITUACAO_APROVACAO\n"
        "  FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR")));
    // TRUNC accepts numbers as well as dates, so the parameter's type is stated before its value
    // is set.
    q->ParamByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL"))->DataType = db::ftDateTime;
    q->ParamByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL"))->SetValue(Campo("DATA_VENCIMENTO_ORIGINAL")->Value());
    q->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(chave);
    q->Open();
    // A title not stored yet finds no row, and the controls then keep what the earlier rules
    // decided.
    if (q->IsEmpty())
        return;
    const bool edicao = Titulo()->State() == db::dsEdit;
    // A record number opens the pair whatever the date. Without one, an edit opens it only when
    // more than one day is left: DIAS 2 opens it, while DIAS 1, 0 or a past date closes it.
    if (!q->FieldByName(QStringLiteral("NUMERO_RECNO_DATAFLEX"))->IsNull())
        Habilita({DBEdit13, B_Local}, true);
    else if (edicao)
        Habilita({DBEdit13, B_Local}, q->FieldByName(QStringLiteral("DIAS"))->AsFloat() > 1);
    // Runs last so that it can undo the date limit: with DIAS 1 the pair was just closed, and
    // status "N" or the list's titulo flag opens it again.
    if (edicao && (lista_->titulo || q->FieldByName(QStringLiteral("SITUACAO_APROVACAO"))->AsString() == QLatin1String("N")))
        Habilita({DBEdit13, B_Local}, true);
}

// Can only narrow what is open: if an earlier rule closed DBEdit4, the absence of payments does
// not open it. Q_Baixa must already hold this title's settlements, since its rows decide.
void TF_Titulo_Pagar_Detalhe::RegraMoedaComPagamentos()
{
    if (!DBEdit4->Enabled())
        return;
    const bool pagamentos = !Q_Baixa->IsEmpty();
    Habilita({DBEdit4, b_indice}, !pagamentos);
    DBEdit4->SetColor(pagamentos ? ui::clBtnFace : ui::clWhite);
}

// Overrides the lock of EmpresaPorReplicacao, because a new title still needs its company filled
// in. It therefore has to come after every rule that applies the replication setting.
void TF_Titulo_Pagar_Detalhe::RegraEmpresaNaInclusao()
{
    if (Titulo()->State() != db::dsInsert)
        return;
    DBEdit20->SetEnabled(true);
    DBEdit20->SetReadOnly(false);
    b_Empresa->SetEnabled(true);
}

// The group exists in two layouts, and the eight-item one shifts the last positions by one:
// buttons 6 and 7 there are buttons 5 and 6 in the shorter one. The shorter layout must therefore
// have at least seven items.
void TF_Titulo_Pagar_Detalhe::RegrasItensOrigem()
{
    const bool academico = RG_Origem->Items()->Count() == 8;
    // With origin "O" the group is closed as a whole, so the current choice cannot be left; with
    // another origin only that one button is closed.
    if (Campo("ORIGEM")->AsString() != QLatin1String("O"))
        RG_Origem->Buttons(academico ? 6 : 5)->SetEnabled(false);
    else
        RG_Origem->SetEnabled(false);
    if (Editando())
        RG_Origem->Buttons(academico ? 7 : 6)->SetEnabled(false);
}

// For origin "L" practically the whole title is closed, whatever approval or method rules opened
// before. The electronic payment note is the exception, and it needs both calls below because an
// earlier step may have left it read-only.
void TF_Titulo_Pagar_Detalhe::RegraFolhaPagamento()
{
    if (Campo("ORIGEM")->AsString() != QLatin1String("L"))
        return;
    Habilita({DBEdit1, DBEdit2, b_Fornecedor, DBEdit13, B_Local, DBEdit15, B_Especie, DBEdit18, DBEdit20, b_Empresa,
              DBEdit4, b_indice, DBEdit7, dbMultaPerc, DBEdit8, dbMoraPerc, DBEdit9, DBEdit12, DBEdit16, DBEdit14,
              dbEdtTaxaBoleto, DBEdit10, b_Banco, DBEdit11, dbdtDocumento, B_Contrato, b_Matricula, DBDateEdit1,
              DBDateEdit2, DBDateEdit3, DBDateEdit4, edmObservacao, DBComboBox1, AdrockDBCalcEdit4, RG_Origem},
             false);
    edmObservacaoPagEletronico->SetEnabled(true);
    edmObservacaoPagEletronico->SetReadOnly(false);
}

void TF_Titulo_Pagar_Detalhe::RegrasAdiantamento()
{
    // Closed for every title, so this choice cannot be made by hand. A title that already has
    // origin "A" also loses its supplier and instalment controls.
    RG_Origem->Buttons(2)->SetEnabled(false);
    if (Campo("ORIGEM")->AsString() == QLatin1String("A"))
        Habilita({RG_Origem, DBEdit2, b_Fornecedor, b_parcela}, false);
}

// Applies only when the title is in edit while the list window is showing; with the list hidden,
// the same edit keeps the controls the other rules opened.
void TF_Titulo_Pagar_Detalhe::RegraAlteracaoPelaLista()
{
    if (Titulo()->State() != db::dsEdit || !lista_->Visible())
        return;
    Habilita({DBEdit20, b_Empresa, DBEdit15, B_Especie, DBEdit1, DBEdit2, b_Fornecedor, DBDateEdit2, DBDateEdit3, DBEdit4,
              b_indice, DBEdit7, DBEdit11, RG_Origem, AdrockDBCalcEdit4, DBDateEdit4},
             false);
}

void TF_Titulo_Pagar_Detalhe::RegraTributacaoEntrada()
{
    if (Campo("SEQUENCIAL_TRIBUTACAO_ENTRADA")->IsNull())
        return;
    // The order matters: both containers are closed entirely first, then the few exceptions are
    // opened. Reversed, the sweep would close the exceptions as well.
    HabilitaControles(*Panel1, false);
    HabilitaControles(*PageControl1, false);
    Habilita({b_modifica, SpeedButton2, SpeedButton3, edmObservacao, edmObservacaoPagEletronico, TabSheet5,
              b_add_ocorrencia, b_del_ocorrencia},
             true);
    Habilita({b_adiciona, b_parcela, b_exclui}, false);
}

void TF_Titulo_Pagar_Detalhe::RegrasContratoNotaCores()
{
    const QString origem = Campo("ORIGEM")->AsString();
    if (origem == QLatin1String("T") || (origem == QLatin1String("P") && lista_->v_CadastroContrato)) {
        B_Novo->SetVisible(false);
        B_Novo->SetEnabled(false);
        Novo1->SetVisible(false);
        Novo1->SetEnabled(false);
    }
    if (origem == QLatin1String("M"))
        Habilita({DBEdit20, b_Empresa, DBEdit2, b_Fornecedor}, false);
    // Colours are derived from the final Enabled state, replacing those set by earlier rules such
    // as the one on payments. A rule that changes these fields afterwards has to set the colour
    // itself, as habilita_origem_previsao does.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit20, DBEdit15, DBEdit1, DBEdit7, DBEdit2, DBEdit4,
                                                                 DBDateEdit1, DBDateEdit2, DBDateEdit3})
        c->SetColor(c->Enabled() ? ui::clWhite : ui::clBtnFace);
}

void TF_Titulo_Pagar_Detalhe::RegraCapitalGiro()
{
    if (!lista_->vCapitalGiro)
        return;
    for (ui::TWinControl* c : std::initializer_list<ui::TWinControl*>{Panel1, TabSheet1, TabSheet2, TabSheet4, TabSheet5})
        ProtegeControles(*c, 0);
    // Comes after the loop over the containers so that this field's own setting is the one that
    // remains.
    ProtegeControle(*DBDateEdit3, true);
}

// Switches the window between working on a title and only looking at it, according to
// AtivaOuDesativa. While aprovacao is set it leaves everything untouched, including AutoEdit and
// the save commands.
void TF_Titulo_Pagar_Detalhe::AtivaDesativaControle()
{
    if (aprovacao)
        return;
    const std::initializer_list<ui::TControl*> encargos = {dbMultaPerc, DBEdit8, dbMoraPerc, DBEdit9, DBEdit12,
                                                           DBEdit16, DBEdit14, dbEdtTaxaBoleto};
    // A title opened to be looked at stores nothing: typing does not put it into edit, and there is
    // no save to press.
    fonte_->AutoEdit = AtivaOuDesativa;
    B_Grava->SetEnabled(AtivaOuDesativa);
    Grava1->SetEnabled(AtivaOuDesativa);
    if (AtivaOuDesativa) {
        // Opening a title for work follows the replication setting, whereas the viewing path below
        // closes the company in every case.
        EmpresaPorReplicacao();
        Habilita({DBEdit13, B_Local}, true);
        RG_Origem->SetReadOnly(false);
        B_Novo->SetVisible(true);
        B_Novo->SetEnabled(true);   // a title looked at before took it away
        Novo1->SetEnabled(true);
        Habilita({b_parcela, b_adiciona, b_modifica, b_exclui, DBEdit4, b_indice, DBEdit10, b_Banco, DBEdit11,
                  b_add_ocorrencia, b_del_ocorrencia, DBEdit1, b_Matricula, cxGridAnexos},
                 true);
        for (ui::TMenuItem* item : {Adiciona1, Modifica1, Exclui1})
            item->SetEnabled(true);
        Habilita(encargos, true);
        edmObservacao->SetReadOnly(false);
        edmObservacaoPagEletronico->SetReadOnly(false);
        return;
    }
    Habilita({DBEdit13, B_Local}, false);
    // The group is made read-only instead of disabled, so the Enabled state chosen by the origin
    // rules survives a switch to viewing.
    RG_Origem->SetReadOnly(true);
    b_parcela->SetEnabled(true);
    // The distribution buttons follow the user's right even when the title is only being looked
    // at, while the matching menu items below are switched off regardless.
    Habilita({b_adiciona, b_modifica, b_exclui}, altera_distribuicao);
    for (ui::TMenuItem* item : {Novo1, Adiciona1, Modifica1, Exclui1})
        item->SetEnabled(false);
    Habilita({B_Novo, DBEdit4, b_indice, DBEdit10, b_Banco, DBEdit11}, false);
    Habilita(encargos, false);
    // No row in the list's query counts as no right, as does a value of 0.
    const bool alteraAprovado = !lista_->Q_BloqueiaAlteracaoTitulo->IsEmpty()
                                && lista_->Q_BloqueiaAlteracaoTitulo->FieldByName(QStringLiteral("ALTERA_TITULO_PAGAR"))->AsFloat() != 0;
    // Not by replication: a company that could be typed here would be typed into a title nothing saves.
    DBEdit20->SetEnabled(false);
    DBEdit20->SetReadOnly(true);
    b_Empresa->SetEnabled(false);
    // Having the right opens these fields but does not bring back saving: AutoEdit and the save
    // commands were already turned off above. DBDateEdit1 appears only in the closing list, so
    // here it keeps its earlier state.
    if (alteraAprovado) {
        Habilita({DBEdit15, B_Especie, DBEdit2, b_Fornecedor, DBDateEdit2, DBDateEdit3, DBEdit7, AdrockDBCalcEdit4,
                  DBComboBox1, DBDateEdit4, DBEdit1, b_Matricula},
                 true);
        edmObservacao->SetReadOnly(false);
        edmObservacaoPagEletronico->SetReadOnly(true);
    } else {
        Habilita({DBEdit15, B_Especie, DBEdit2, b_Fornecedor, DBDateEdit1, DBDateEdit2, DBDateEdit3, DBEdit7,
                  AdrockDBCalcEdit4, DBComboBox1, DBDateEdit4, DBEdit1, b_Matricula},
                 false);
        edmObservacao->SetReadOnly(true);
        edmObservacaoPagEletronico->SetReadOnly(true);
    }
}

void TF_Titulo_Pagar_Detalhe::desabilita_origem_avulso()
{
    if (!lista_->Visible())
        return;
    const QString origem = Campo("ORIGEM")->AsString();
    // Only the individual buttons change; the Enabled state of the group itself stays as it was.
    if (origem == QLatin1String("D") || origem == QLatin1String("P"))
        SoOutrasDespesas(RG_Origem);
}

// Tests the value shown in the group, not the field, and needs an edit with status "N" or "V". It
// opens fields that approval rules may have closed.
void TF_Titulo_Pagar_Detalhe::habilita_origem_previsao()
{
    const QString situacao = Campo("SITUACAO_APROVACAO")->AsString();
    if (Titulo()->State() != db::dsEdit || RG_Origem->Value() != QLatin1String("P")
        || (situacao != QLatin1String("N") && situacao != QLatin1String("V")))
        return;
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBDateEdit2, DBDateEdit3, DBEdit7, DBEdit1, DBEdit15}) {
        c->SetEnabled(true);
        c->SetColor(ui::clWhite);
    }
    Habilita({B_Especie, edmObservacao, edmObservacaoPagEletronico, b_adiciona, b_modifica, b_exclui}, true);
    RG_Origem->SetEnabled(true);
    SoOutrasDespesas(RG_Origem);
    // Must follow SoOutrasDespesas, which has just switched buttons 0 and 1 off. With
    // v_CadastroContrato set, buttons 0, 1 and 3 end up available.
    if (lista_->v_CadastroContrato)
        Habilita({RG_Origem->Buttons(0), RG_Origem->Buttons(1)}, true);
}

// Decides only what is visible, from the value in the group, so the page and labels follow a
// choice before it is saved. Contract controls need CONTRATO_CAMBIO to be 0 as well as the right
// origin.
void TF_Titulo_Pagar_Detalhe::RG_OrigemChange(core::TObject* Sender)
{
    const QString valor = RG_Origem->Value();
    MostraEmissaoDaNota(OrigemDeNota(valor));
    TabSheet6->SetTabVisible(OrigemDeNota(valor));
    const bool contrato = valor == QLatin1String("T") || (valor == QLatin1String("P") && lista_->v_CadastroContrato);
    const bool mostraContrato = contrato && Campo("CONTRATO_CAMBIO")->AsFloat() == 0;
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{Label40, DBEdit18, B_Contrato})
        c->SetVisible(mostraContrato);
    const bool academico = valor == QLatin1String("C");
    if (academico) {
        // These are fixed coordinates for the label at 565, the field at 622 and the button at
        // 698; a change to the surrounding layout has to be repeated here. Other origins hide the
        // three, so they need no moving back.
        dbdtDocumento->SetBounds(622, 100, dbdtDocumento->Width(), dbdtDocumento->Height());
        lblDocumento->SetBounds(565, 104, lblDocumento->Width(), lblDocumento->Height());
        b_Matricula->SetBounds(698, 99, b_Matricula->Width(), b_Matricula->Height());
    }
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{dbdtDocumento, lblDocumento, b_Matricula})
        c->SetVisible(academico);
}

void TF_Titulo_Pagar_Detalhe::RG_OrigemClick(core::TObject* Sender)
{
    // The list moving under a closed detail changes the bound origin too: only the user's choice
    // in the shown window counts.
    if (!Visible())
        return;
    const int indice = RG_Origem->ItemIndex();
    const bool nota = indice == 0 || indice == 1 || indice == 2;
    TabSheet6->SetTabVisible(nota);
    DBEdit20->SetEnabled(!nota);
    // Button 0 stands for "M" and is written straight into the field when the two differ, which is
    // possible only while the dataset is in insert or edit.
    if (indice == 0 && Editando() && Campo("ORIGEM")->AsString() != QLatin1String("M"))
        Campo("ORIGEM")->SetAsString(QStringLiteral("M"));
    // In edit the replication setting has the last word over the company field set just above; in
    // an insert the choice of origin decides.
    if (Titulo()->State() == db::dsEdit)
        EmpresaPorReplicacao();
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{DBEdit2, DBEdit20})
        c->SetColor(c->Enabled() ? ui::clWhite : ui::clBtnFace);
    AplicaLocalCobrancaUsuario();
    // Also taken at -1, when no button is chosen, although that does not count as an invoice
    // origin above.
    if (indice <= 2) {
        // Back to an origin of incoming invoices: the links stay.
        desvincularNotas_ = false;
        return;
    }
    // Once the user has agreed, moving between other origins does not ask again. Without loaded
    // invoices there is nothing to confirm.
    if (desvincularNotas_ || !Q_NotaEntrada->Active() || Q_NotaEntrada->IsEmpty())
        return;
    if (ui::MessageDlg(QStringLiteral("As notas relacionadas ao título serão excluidas!\rConfirma a exclusão?"),
                       ui::mtWarning, ui::mbYesNo)
        == ui::mrYes) {
        // The links go with the title's own save, in its transaction: a title closed without
        // saving keeps them.
        desvincularNotas_ = true;
        return;
    }
    // Refusing goes back to the button remembered by RG_OrigemEnter: entering on 1, choosing 4 and
    // answering no restores 1.
    RG_Origem->SetItemIndex(oldOrigem);
    if (RG_Origem->CanFocus())
        RG_Origem->SetFocus();
}

// Carries out what the user confirmed in RG_OrigemClick and does nothing otherwise. It issues no
// commit of its own, so it has to be called within the title's save, while the key field still
// identifies that title.
void TF_Titulo_Pagar_Detalhe::DesvinculaNotas()
{
    if (!desvincularNotas_)
        return;
    const QVariant chave = Campo("SEQUENCIAL_TITULO_PAGAR")->Value();
    for (const char* sql : {"UPDATE /*PRG #4044*/ NORIX_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = NULL "
                            "WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR",
                            "DELETE /*PRG #4044*/ FROM NORIX_MAT.VENCIMENTOS_NOTA "
                            "WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"}) {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_DesvinculaNotas"), QLatin1String(sql)));
        q->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(chave);
        q->ExecSQL();
    }
}

void TF_Titulo_Pagar_Detalhe::RG_OrigemEnter(core::TObject* Sender)
{
    oldOrigem = RG_Origem->ItemIndex();
}

// Leads the user on to the contract field that RG_OrigemChange has just shown for "T". CanFocus
// covers the case where another rule disabled it, since focus is then left alone.
void TF_Titulo_Pagar_Detalhe::RG_OrigemExit(core::TObject* Sender)
{
    if (RG_Origem->Value() == QLatin1String("T") && Campo("CONTRATO_CAMBIO")->AsFloat() == 0 && DBEdit18->CanFocus())
        DBEdit18->SetFocus();
}
