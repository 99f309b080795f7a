/*
 * Voids a range of CT-e numbers for an issuer chosen by company and entity code, on top of the
 * entry, confirmation and storage of the base dialog. The company combo box and the issuer edit
 * meet in idEmitente_: a default, a typed code and a searched one all end in edtEmitenteExit,
 * which resolves the code and reopens the list. That id and the chosen company then feed the
 * missing-field check, the request to the manager and the insert, so both must be settled before a
 * range is sent.
 */
#include "edoc/dialogs/U_Inutilizacao_CTe.h"

#include "framework/C_Global_Form.h"
#include "framework/Componentes.h"
#include "framework/U_PesquisaGlobal5.h"
#include "globals/RotinasTexto.h"
#include "globals/U_NORIX.h"
#include "platform/data/TDatabase.h"
#include "platform/ui/Dialogs.h"

namespace {

// EXISTS keeps an entity with several carrier rows from being listed more than once.
// spBtnPesquisaEmitenteClick uses the value picked here as an ID_ENTIDADE.
const QString kTransportadorasCTe = QStringLiteral(R"(SELECT E.CODIGO_ENTIDADE "Emitente", E.NOME "Razão Social", E.ID_ENTIDADE
  FROM NORIX_VEN.ENTIDADE E
 WHERE EXISTS (SELECT 1 FROM NORIX_VEN.TRANSPORTADORA T
                WHERE T.ID_ENTIDADE = E.ID_ENTIDADE AND T.GERAR_CONHECIMENTO_TRANSPORTE = 1)
 ORDER BY E.NOME)");

// Values are bound by position, not by name, so the list must follow the order of the parameters
// in the SQL: {empresa, idEmitente_} goes with :CODIGO_EMPRESA and then :ID_ENTIDADE. The query is
// created with a null owner and comes back open, owned by the returned handle.
core::Owned<db::TQuery> consulta(const QString& sql, const QVariantList& valores)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_InutilizacaoCTeConsulta"), sql));
    for (int i = 0; i < valores.size(); ++i)
        q->Params().Items(i)->SetValue(valores[i]);
    q->Open();
    return q;
}

} // namespace

// The range's edits start at 88 so that the company and issuer row, which ends at 60 + 21 = 81,
// fits above them.
TF_Inutilizacao_CTe::TF_Inutilizacao_CTe(core::TComponent* owner, double emitente)
    : TF_InutilizacaoFaixa(owner, QStringLiteral("F_Inutilizacao_CTe"), QStringLiteral("Inutilização CTe"), 440, 88,
                           QStringLiteral(R"(/*PRG# 2101*/
SELECT N.*, SUBSTR(N.MOTIVO, 1, 250) MOTIVO_FORMATADO
  FROM NORIX_FIS.CTE_INUTILIZACAO N
 WHERE N.NUMERO_PROTOCOLO IS NOT NULL
   AND N.ID_ENTIDADE_EMIT = :ID_ENTIDADE_EMIT
 ORDER BY N.DATA_CRIACAO DESC, N.ID_CTE_INUTILIZACAO DESC)"),
                           {{"SERIE", "Série", 45}, {"NUMERO_INICIAL", "Faixa Inicial", 80},
                            {"NUMERO_FINAL", "Faixa Final", 80}, {"MOTIVO_FORMATADO", "Motivo", 250},
                            {"DATA_CRIACAO", "Data", 125}, {"NUMERO_PROTOCOLO", "Protocolo", 110},
                            {"USUARIO_CRIACAO", "Usuário", 90}}),
      emitenteGerenciador_(emitente)
{
    edtMotivo->SetBounds(262, 104, 488, 21);
    CriaLabel(this, this, QStringLiteral("LblEmpresa"), QStringLiteral("Empresa"), 8, 44);
    cbEmpresa = CriaComponente<ui::TComboBox>(this, this, QStringLiteral("cbEmpresa"));
    cbEmpresa->SetStyle(ui::csDropDownList);
    cbEmpresa->SetBounds(8, 60, 320, 21);
    cbEmpresa->OnChange = ui::Method(this, &TF_Inutilizacao_CTe::cbEmpresaChange);
    edtEmitente = campo(QStringLiteral("edtEmitente"), QStringLiteral("Emitente"), 340, 44, 80);
    edtEmitente->OnExit = ui::Method(this, &TF_Inutilizacao_CTe::edtEmitenteExit);
    spBtnPesquisaEmitente = CriaBotaoPesquisa(this, this, QStringLiteral("spBtnPesquisaEmitente"), 422, 60);
    spBtnPesquisaEmitente->OnClick = ui::Method(this, &TF_Inutilizacao_CTe::spBtnPesquisaEmitenteClick);
    edtEmitente->OnKeyDown = ui::ClickOnF3(spBtnPesquisaEmitente);
    lblNomeEmitente = CriaLabel(this, this, QStringLiteral("lblNomeEmitente"), QString(), 452, 63);
}

// The companies are loaded before the issuer, because the default issuer is looked up from the
// company selected in the combo box. An issuer handed over by the manager takes precedence over
// that default.
void TF_Inutilizacao_CTe::FormShow(core::TObject* Sender)
{
    TF_InutilizacaoFaixa::FormShow(Sender);
    auto q = consulta(QStringLiteral(R"(/*PRG# 2101*/
SELECT E.CODIGO_EMPRESA, '(' || LPAD(E.CODIGO_EMPRESA, 2, '0') || ') ' || E.RAZAO_SOCIAL RAZAO_SOCIAL
  FROM NORIX_FIS.EMPRESA E
 WHERE NORIX.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1
 ORDER BY 2)"),
                      {});
    // empresas_ and the combo box's items are filled from the same rows in the same order, so an
    // item's index finds its company code. Both must change together.
    empresas_.clear();
    QStringList nomes;
    for (; !q->Eof(); q->Next()) {
        empresas_ << q->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
        nomes << q->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->AsString();
    }
    cbEmpresa->Items()->SetText(nomes.join(u'\n'));
    // When the user has no permission for the current company, indexOf gives -1: nothing is
    // selected and empresaEscolhida returns null.
    const int atual = empresas_.indexOf(U_NORIX::EmpresaAtual());
    cbEmpresa->SetItemIndex(atual);
    if (emitenteGerenciador_ > 0) {
        // The cast matters: QString::number on a double keeps six significant digits, so 1234567
        // would become "1.23457e+06" and no longer read as a code.
        edtEmitente->SetText(QString::number(qint64(emitenteGerenciador_)));
        edtEmitenteExit(edtEmitente);
        if (edtSerie->CanFocus())
            edtSerie->SetFocus();
    } else {
        setaEmitentePadrao();
    }
    abreLista();
}

// QList::value returns a null QVariant for an index out of range, such as -1 with no selection.
// faltaAposSerie relies on that null.
QVariant TF_Inutilizacao_CTe::empresaEscolhida() const
{
    return empresas_.value(cbEmpresa->ItemIndex());
}

void TF_Inutilizacao_CTe::cbEmpresaChange(core::TObject*)
{
    abreLista();
    setaEmitentePadrao();
}

// MIN without a GROUP BY returns one row even when no carrier matches, so "none" shows as a null
// id, not as an empty result. SO_NUMERO is applied to both sides so that differences in
// punctuation do not prevent a match.
void TF_Inutilizacao_CTe::setaEmitentePadrao()
{
    // The carrier generating CT-e whose CNPJ is the company's.
    auto q = consulta(QStringLiteral(R"(/*PRG# 2101*/
SELECT MIN(E.ID_ENTIDADE) ID_ENTIDADE
  FROM NORIX_VEN.ENTIDADE E, NORIX_FIS.EMPRESA EM, NORIX_VEN.TRANSPORTADORA T
 WHERE EM.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND NORIX.SO_NUMERO(E.CPF_CNPJ) = NORIX.SO_NUMERO(EM.CGC)
   AND T.ID_ENTIDADE = E.ID_ENTIDADE
   AND T.GERAR_CONHECIMENTO_TRANSPORTE = 1)"),
                      {empresaEscolhida()});
    const QVariant id = q->FieldByName(QStringLiteral("ID_ENTIDADE"))->Value();
    if (id.isNull()) {
        emitentePadrao_ = 0;
        return;
    }
    emitentePadrao_ = id.toDouble();
    idEmitente_ = id;
    // The default's code is written only over an empty, zero or non-numeric edit. With "57"
    // already typed the edit keeps 57, and the call below sets idEmitente_ from that code instead
    // of the default.
    if (edtEmitente->GetText().trimmed().toLongLong() == 0) {
        auto c = consulta(QStringLiteral("SELECT CODIGO_ENTIDADE FROM NORIX_VEN.ENTIDADE WHERE ID_ENTIDADE = :ID"), {id});
        edtEmitente->SetText(c->FieldByName(QStringLiteral("CODIGO_ENTIDADE"))->AsString());
    }
    edtEmitenteExit(edtEmitente);
}

// Text that is not a number counts as code 0. A code that belongs to no carrier generating CT-e
// leaves idEmitente_ null, which empties the list and makes faltaAposSerie refuse the voiding.
void TF_Inutilizacao_CTe::edtEmitenteExit(core::TObject*)
{
    const qint64 codigo = edtEmitente->GetText().trimmed().toLongLong();
    auto q = consulta(QStringLiteral(R"(/*PRG# 2101*/
SELECT MIN(E.ID_ENTIDADE) ID_ENTIDADE, MIN(E.NOME) NOME
  FROM NORIX_VEN.ENTIDADE E, NORIX_VEN.TRANSPORTADORA T
 WHERE E.CODIGO_ENTIDADE = :CODIGO_ENTIDADE
   AND T.ID_ENTIDADE = E.ID_ENTIDADE
   AND T.GERAR_CONHECIMENTO_TRANSPORTE = 1)"),
                      {codigo});
    idEmitente_ = q->FieldByName(QStringLiteral("ID_ENTIDADE"))->Value();
    lblNomeEmitente->SetCaption(codigo == 0 ? QString() : q->FieldByName(QStringLiteral("NOME"))->AsString());
    abreLista();
}

void TF_Inutilizacao_CTe::spBtnPesquisaEmitenteClick(core::TObject*)
{
    if (edtEmitente->CanFocus())
        edtEmitente->SetFocus();
    const QVariant id = F_PesquisaGlobal5->Open(kTransportadorasCTe, 3, 2, 3, pgWordSearch);
    if (!id.isNull()) {
        auto c = consulta(QStringLiteral("SELECT CODIGO_ENTIDADE FROM NORIX_VEN.ENTIDADE WHERE ID_ENTIDADE = :ID"), {id});
        edtEmitente->SetText(c->FieldByName(QStringLiteral("CODIGO_ENTIDADE"))->AsString());
    }
    // Runs after a cancelled search too, resolving again whatever code stands in the edit.
    edtEmitenteExit(edtEmitente);
}

// With a null issuer the SQL comparison is never true, so the list opens empty.
void TF_Inutilizacao_CTe::abreLista()
{
    Q_Inutilizacoes->Close();
    Q_Inutilizacoes->ParamByName(QStringLiteral("ID_ENTIDADE_EMIT"))->SetValue(idEmitente_);
    Q_Inutilizacoes->Open();
}

// "123|102|Faixa aceita" becomes the words 123, 102, Faixa, aceita and returns {"123", "Faixa
// aceita"}. Doubled separators collapse because empty parts are skipped; an empty answer gives two
// empty texts.
std::pair<QString, QString> TF_Inutilizacao_CTe::validaRetornoInutilizacao(const QString& retorno)
{
    QString t = retorno.trimmed();
    t.replace(u'|', u' ').replace(u';', u' ');
    const QStringList palavras = t.split(u' ', Qt::SkipEmptyParts);
    return {palavras.value(0), palavras.mid(2).join(u' ')};
}

// A voiding always names its issuer and its company.
QString TF_Inutilizacao_CTe::faltaAposSerie() const
{
    if (idEmitente_.isNull())
        return QStringLiteral("O Emitente deve ser preenchido!");
    if (empresaEscolhida().isNull())
        return QStringLiteral("A Empresa deve ser preenchida!");
    return {};
}

// The address and credentials belong to the company, while the CNPJ belongs to the issuer's
// entity. A company without a settings row ends in the exception below, before anything is posted.
QString TF_Inutilizacao_CTe::enviaInutilizacao(const Faixa& faixa)
{
    const QVariant empresa = empresaEscolhida();
    auto p = consulta(QStringLiteral(R"(/*PRG# 2101*/
SELECT TO_CHAR(SYSDATE, 'YY') ANO, P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA,
       P.EDOC_DELIMITADOR, NORIX.SO_NUMERO(ENT.CPF_CNPJ) CNPJ
  FROM NORIX_NFE.PARAMETROS P, NORIX_FIS.EMPRESA E, NORIX_VEN.ENTIDADE ENT
 WHERE P.CODIGO_EMPRESA = E.CODIGO_EMPRESA
   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND ENT.ID_ENTIDADE = :ID_ENTIDADE)"),
                      {empresa, idEmitente_});
    if (p->IsEmpty())
        throw core::Exception(QStringLiteral("Parâmetros não cadastrados para empresa ") + empresa.toString()
                              + QStringLiteral("! Por Favor verifique!"));
    configuraManager(*p);
    const net::Fields campos{{QStringLiteral("Ano"), QString::number(p->FieldByName(QStringLiteral("ANO"))->AsInteger())},
                             {QStringLiteral("cnpj"), p->FieldByName(QStringLiteral("CNPJ"))->AsString()},
                             {QStringLiteral("Serie"), faixa.serie},
                             {QStringLiteral("CTIni"), faixa.inicial},
                             {QStringLiteral("CTFin"), faixa.final_},
                             {QStringLiteral("Justificativa"), faixa.motivo}};
    // The fields travel twice: one by one, and again joined in "arquivo" as lines such as
    // "CTIni=10". The join runs over campos and the extra field is added to a copy, so "arquivo"
    // does not contain itself.
    QString arquivo;
    for (const auto& [nome, valor] : campos)
        arquivo += nome + u'=' + valor + QStringLiteral("\r\n");
    net::Fields envio = campos;
    envio.push_back({QStringLiteral("arquivo"), Rotinas::CodificaURL(arquivo)});
    return Manager.post(QStringLiteral("/ManagerAPIWeb/cte/inutiliza"), envio);
}

// insercao binds the range, the motive and the protocol; only the two columns particular to CT-e
// are bound here. The query is returned without being run.
core::Owned<db::TQuery> TF_Inutilizacao_CTe::insercaoAceita(const Faixa& faixa, const QString& protocolo)
{
    auto ins = insercao(QStringLiteral(
        "INSERT INTO norix_fis.cte_inutilizacao (id_cte_inutilizacao, serie, numero_inicial, numero_final, "
        "data_criacao, usuario_criacao, motivo, codigo_empresa, numero_protocolo, id_entidade_emit) "
        "VALUES (norix_fis.sq_cte_inutilizacao.NEXTVAL, :serie, :numero_inicial, :numero_final, SYSDATE, USER, "
        ":motivo, :codigo_empresa, :numero_protocolo, :id_entidade_emit)"),
                        faixa, protocolo);
    ins->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(empresaEscolhida());
    ins->ParamByName(QStringLiteral("id_entidade_emit"))->SetValue(idEmitente_);
    return ins;
}
