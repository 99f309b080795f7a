// The design of the parameters editor: its data sets and, tab by tab, the controls bound to the
// list's row.
#include "materials/U_Parametros_Materiais_Detalhe.h"

#include "framework/Componentes.h"

namespace {

using Form = TF_Parametros_Materiais_Detalhe;

// Creates a query that has its name, database and SQL but is still closed. Bind variables such as
// :codigo_empresa are left without a value, so whoever opens the query must fill them first.
db::TQuery* CriaQuery(core::TComponent* owner, const QString& name, const QString& database,
                      std::initializer_list<const char*> linhas)
{
    auto* q = new db::TQuery(owner);
    q->SetName(name);
    q->SetDatabaseName(database);
    // Each array element becomes its own SQL line, so neighbouring elements such as "FROM" and a
    // table name are separated by the line break and need no trailing space. The text is copied,
    // so the caller's list may be a temporary.
    for (const char* linha : linhas)
        q->SQL.Add(QString::fromUtf8(linha));
    return q;
}

// Flags of the row hold 1 for on and 0 for off.
ui::TDBCheckBox* CriaCaixa(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                           db::TDataSource* ds, const QString& field, const QString& caption, int left,
                           int top, int width)
{
    // The same sequence is used by the other helpers here: create with the owner, name, attach to
    // the parent, place, and bind to data last.
    auto* c = new ui::TDBCheckBox(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetCaption(caption);
    c->SetBounds(left, top, width, 17);
    // The two texts must match what the column stores. A column that keeps some other pair of
    // values needs a different control or other texts; the "U"/"I" and "P"/"D" columns are bound
    // to radio groups for that reason.
    c->SetValueChecked(QStringLiteral("1"));
    c->SetValueUnchecked(QStringLiteral("0"));
    // The field name has a meaning only within a data source, so the source is set first. The
    // caller chooses the source: most boxes get the row's, but the range switch gets
    // dsCONFIG_NORIX.
    c->SetDataSource(ds);
    c->SetDataField(field);
    return c;
}

// Flat variant of the common search button. It also serves for the add, remove and edit buttons
// beside the grids, whose callers replace the caption afterwards.
ui::TSpeedButton* CriaBotaoBusca(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                                 int left, int top, const QString& hint = {})
{
    auto* b = CriaBotaoPesquisa(owner, parent, name, left, top);
    b->SetFlat(true);
    // A hint is switched on only when there is text for it, so the search buttons created without
    // one do not ask for an empty hint.
    if (!hint.isEmpty()) {
        b->SetHint(hint);
        b->SetShowHint(true);
    }
    return b;
}

// Shows a description the user cannot edit. Its column belongs to the same data set as the code
// next to it, so a change of code leaves the old description on screen until something refreshes
// that column.
ui::TDBText* CriaTexto(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                       db::TDataSource* ds, const QString& field, int left, int top, int width)
{
    auto* t = new ui::TDBText(owner);
    t->SetName(name);
    t->SetParent(parent);
    t->SetBounds(left, top, width, 17);
    // Bold navy sets looked-up descriptions apart from typed values.
    t->Font()->SetColor(ui::clNavy);
    t->Font()->SetStyle(ui::fsBold);
    t->SetDataSource(ds);
    t->SetDataField(field);
    return t;
}

// Returns the frame so that it can be the parent of further controls, whose positions then count
// from the frame's corner and not from the page's.
ui::TGroupBox* CriaGrupo(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                         const QString& caption, int left, int top, int width, int height)
{
    auto* g = new ui::TGroupBox(owner);
    g->SetName(name);
    g->SetParent(parent);
    g->SetCaption(caption);
    g->SetBounds(left, top, width, height);
    return g;
}

// Builds a radio group from two parallel lists: the item at a position is what the user sees, the
// value at the same position is what the column stores. With {"Percentual", "Dias"} and {"P",
// "D"}, a stored "D" selects "Dias". Both lists need the same length and the same order.
ui::TDBRadioGroup* CriaOpcoes(core::TComponent* owner, ui::TWinControl* parent, const QString& name,
                              db::TDataSource* ds, const QString& field, const QString& caption,
                              const QStringList& itens, const QStringList& valores, int left, int top,
                              int width, int height, int colunas = 1)
{
    auto* r = new ui::TDBRadioGroup(owner);
    r->SetName(name);
    r->SetParent(parent);
    r->SetCaption(caption);
    r->SetBounds(left, top, width, height);
    r->SetColumns(colunas);
    // Captions and values are in place before the field is bound, so the first value read from the
    // row already finds its item.
    r->Items()->AddStrings(itens);
    r->Values()->AddStrings(valores);
    r->SetDataSource(ds);
    r->SetDataField(field);
    return r;
}

// A code field with its search button and its looked-up description, in one row.
struct CampoBusca {
    // These pointers do not own anything. A caller that ignores the returned struct loses only the
    // shortcut to the controls, which stay on the form.
    ui::TDBEdit* edit;
    ui::TSpeedButton* botao;
    ui::TDBText* texto;
};

// Lays out label, edit, button and description from one left edge. With left 12, larguraRotulo 158
// and the default edit width of 70, the edit starts at 170, the button at 242 and the description
// at 270.
CampoBusca CriaCampoBusca(core::TComponent* owner, ui::TWinControl* parent, db::TDataSource* ds,
                          const QString& rotulo, const QString& edit, const QString& botao,
                          const QString& texto, const QString& campo, const QString& descricao, int left,
                          int top, int larguraRotulo, int larguraEdit = 70)
{
    // The label is named after its edit, so distinct edit names give distinct label names. It sits
    // 3 pixels lower to line up with the text inside the edit.
    CriaLabel(owner, parent, QStringLiteral("Lb") + edit, rotulo, left, top + 3);
    // larguraRotulo is a distance to the edit, not the width of the label. Indented rows shorten
    // it so that their edits still line up: 30 + 150 and 48 + 132 both give 180.
    const int x = left + larguraRotulo;
    CampoBusca c{};
    c.edit = CriaDBEdit(owner, parent, edit, ds, campo, x, top, larguraEdit);
    // The button follows the edit by 2 pixels and the description starts 30 after the edit, so a
    // wider edit moves both along.
    c.botao = CriaBotaoBusca(owner, parent, botao, x + larguraEdit + 2, top);
    c.texto = CriaTexto(owner, parent, texto, ds, descricao, x + larguraEdit + 30, top + 3, 330);
    return c;
}

// Drives both the select list and the update of the configuration. FAIXA_NUMERICA_ATIVAR must stay
// first, because the update omits the leading comma for that name alone. The last two columns have
// no control on the form but are still read and written with the rest.
const char* const ColunasConfigNorix[] = {
    "FAIXA_NUMERICA_ATIVAR",      "FAIXA_NUMERICA_PRODUTO_INI",   "FAIXA_NUMERICA_PRODUTO_FIM",
    "FAIXA_NUMERICA_SUPRIMENTO_INI", "FAIXA_NUMERICA_SUPRIMENTO_FIM", "FAIXA_NUMERICA_SERVICO_INI",
    "FAIXA_NUMERICA_SERVICO_FIM", "FAIXA_NUMERICA_USUARIO",       "FAIXA_NUMERICA_DATA_ATIVACAO"};

} // namespace

// Creates every data set of the window and the sources over them, without opening any. It has to
// run before the page builders, which bind grids and lookup boxes to these sources while creating
// them.
void TF_Parametros_Materiais_Detalhe::CriaConjuntosDados()
{
    // The box shows the code in front of the name: company 7 is displayed as "( 07) " plus its
    // name, the blank being the place to_char keeps for a sign. The sort names the table column
    // explicitly, so the order follows the plain company name and not the composed alias that
    // begins with the code.
    Q_Empresa = CriaQuery(this, QStringLiteral("Q_Empresa"), QStringLiteral("Data_Base"),
                          {"select /*PRG #4773*/ codigo_empresa, razao_social nome,",
                           "       '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social",
                           "from norix_fis.empresa",
                           "where NORIX.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1",
                           "order by empresa.razao_social"});
    DS_Empresa = CriaFonte(this, QStringLiteral("DS_Empresa"), Q_Empresa);

    // Lookup list for the energy page; the box over it stores CODIGO, the column the list is
    // sorted by, and displays DESCRICAO.
    qryTipoLigacao = CriaQuery(this, QStringLiteral("qryTipoLigacao"), QStringLiteral("Data_Base"),
                               {"SELECT T.*", "FROM", "    NORIX_FIS.V_TIPO_LIGACAO T", "ORDER BY T.CODIGO"});
    dsTipoLigacao = CriaFonte(this, QStringLiteral("dsTipoLigacao"), qryTipoLigacao);
    qryGrupoTensao = CriaQuery(this, QStringLiteral("qryGrupoTensao"), QStringLiteral("Data_Base"),
                               {"SELECT T.*", "FROM", "    NORIX_FIS.V_GRUPO_TENSAO T", "ORDER BY T.CODIGO"});
    dsGrupoTensao = CriaFonte(this, QStringLiteral("dsGrupoTensao"), qryGrupoTensao);

    // One SQL text for both default lists. The codes offered are those found in NORIX.CLAUSULA_IN
    // under key 10 when a query runs, so changing those rows has no effect on a list that is
    // already open. The array behind this variable lives until the end of the method, long enough
    // for both calls below.
    const auto devolucaoDefault = {"SELECT V.*", "  FROM NORIX_MAT.V_DEVOLUCAO_FINANCEIRA_DEFAULT V",
                                   " WHERE V.CODIGO IN (SELECT CARACTER FROM NORIX.CLAUSULA_IN WHERE CHAVE = 10)"};
    Q_DevolucaoFinanceiraDefault = CriaQuery(this, QStringLiteral("Q_DevolucaoFinanceiraDefault"),
                                             QStringLiteral("Data_Base"), devolucaoDefault);
    DS_DevolucaoFinanceiraDefault =
        CriaFonte(this, QStringLiteral("DS_DevolucaoFinanceiraDefault"), Q_DevolucaoFinanceiraDefault);
    // Second instance of the same list for the raw-material default, so that reopening or moving
    // one list leaves the other box alone.
    Q_DevolucaoFinanceiraDefaultMP = CriaQuery(this, QStringLiteral("Q_DevolucaoFinanceiraDefaultMP"),
                                               QStringLiteral("Data_Base"), devolucaoDefault);
    DS_DevolucaoFinanceiraDefaultMP =
        CriaFonte(this, QStringLiteral("DS_DevolucaoFinanceiraDefaultMP"), Q_DevolucaoFinanceiraDefaultMP);

    // Participant bands of one parameters row, in order of their starting value. A row that has
    // not been saved yet has no id to look for, so the parent must exist before bands can be
    // stored under it.
    Q_Participantes = CriaQuery(this, QStringLiteral("Q_Participantes"), QStringLiteral("Data_Base"),
                                {"SELECT", "    P.ID_PARAMETRO_MATERIAIS,", "    P.ID_PARAM_COTACAO_PARTICIPANTE,",
                                 "    P.VALOR_INICIAL,", "    P.VALOR_FINAL,", "    P.QUANTIDADE_PARTICIPANTE",
                                 "FROM ", "    NORIX_MAT.PARAMETRO_COTACAO_PARTICIPANTE P",
                                 "WHERE P.ID_PARAMETRO_MATERIAIS = :ID_PARAMETRO_MATERIAIS",
                                 "   ORDER BY P.VALOR_INICIAL"});
    // With cached updates, posts and deletes stay in memory until they are applied, and the update
    // object supplies the statements that are run then.
    Q_Participantes->CachedUpdates = true;
    updParticipantes = new db::TUpdateSQL(this);
    updParticipantes->SetName(QStringLiteral("updParticipantes"));
    // ID_PARAM_COTACAO_PARTICIPANTE is half of the key used by the update and the delete below, so
    // a new band needs a value for it before it is inserted.
    updParticipantes->InsertSQL.SetText(QStringLiteral(
        R"(INSERT INTO NORIX_MAT.PARAMETRO_COTACAO_PARTICIPANTE
  (ID_PARAMETRO_MATERIAIS, ID_PARAM_COTACAO_PARTICIPANTE, VALOR_INICIAL, VALOR_FINAL, QUANTIDADE_PARTICIPANTE)
VALUES
  (:ID_PARAMETRO_MATERIAIS, :ID_PARAM_COTACAO_PARTICIPANTE, :VALOR_INICIAL, :VALOR_FINAL, :QUANTIDADE_PARTICIPANTE))"));
    // The plain parameters carry the new values and the OLD_ ones the values as they were read.
    // The row is searched by its old key, so the statement still finds it when a key column is
    // among the changes.
    updParticipantes->ModifySQL.SetText(QStringLiteral(
        R"(UPDATE NORIX_MAT.PARAMETRO_COTACAO_PARTICIPANTE
   SET ID_PARAMETRO_MATERIAIS = :ID_PARAMETRO_MATERIAIS,
       ID_PARAM_COTACAO_PARTICIPANTE = :ID_PARAM_COTACAO_PARTICIPANTE,
       VALOR_INICIAL = :VALOR_INICIAL,
       VALOR_FINAL = :VALOR_FINAL,
       QUANTIDADE_PARTICIPANTE = :QUANTIDADE_PARTICIPANTE
 WHERE ID_PARAMETRO_MATERIAIS = :OLD_ID_PARAMETRO_MATERIAIS
   AND ID_PARAM_COTACAO_PARTICIPANTE = :OLD_ID_PARAM_COTACAO_PARTICIPANTE)"));
    // A removed band is also identified by both key columns as they were read, so edits made
    // before the removal do not misdirect it.
    updParticipantes->DeleteSQL.SetText(QStringLiteral(
        R"(DELETE FROM NORIX_MAT.PARAMETRO_COTACAO_PARTICIPANTE
 WHERE ID_PARAMETRO_MATERIAIS = :OLD_ID_PARAMETRO_MATERIAIS
   AND ID_PARAM_COTACAO_PARTICIPANTE = :OLD_ID_PARAM_COTACAO_PARTICIPANTE)"));
    // Joins the query to its statements; without it, the three texts above would never be used.
    Q_Participantes->SetUpdateObject(updParticipantes);
    dsParticipantes = CriaFonte(this, QStringLiteral("dsParticipantes"), Q_Participantes);
    // Typing in the grid must not put a band into edit by itself; edits and inserts have to be
    // started by code.
    dsParticipantes->AutoEdit = false;

    // Compares a candidate band with the stored ones and tags each hit: SITUACAO 0 when a stored
    // start lies in the new range, 1 when a stored end does, 2 when the participant count is
    // already taken. With 100 to 200 stored and 150 to 300 proposed, the end 200 gives a row with
    // 1. BETWEEN includes its limits, so a band starting at 200 also meets one ending at 200.
    Q_Confirmacao = CriaQuery(this, QStringLiteral("Q_Confirmacao"), QStringLiteral("Data_Base"),
                              {"SELECT 0 SITUACAO, P.VALOR_INICIAL, P.VALOR_FINAL, P.QUANTIDADE_PARTICIPANTE",
                               "  FROM NORIX_MAT.PARAMETRO_COTACAO_PARTICIPANTE P",
                               " WHERE P.ID_PARAMETRO_MATERIAIS = :ID_PARAMETRO_MATERIAIS",
                               "   AND P.VALOR_INICIAL BETWEEN :VALOR_INICIAL AND :VALOR_FINAL",
                               "UNION",
                               "SELECT 1 SITUACAO, P.VALOR_INICIAL, P.VALOR_FINAL, P.QUANTIDADE_PARTICIPANTE",
                               "  FROM NORIX_MAT.PARAMETRO_COTACAO_PARTICIPANTE P",
                               " WHERE P.ID_PARAMETRO_MATERIAIS = :ID_PARAMETRO_MATERIAIS",
                               "   AND P.VALOR_FINAL BETWEEN :VALOR_INICIAL AND :VALOR_FINAL",
                               "UNION",
                               "SELECT 2 SITUACAO, P.VALOR_INICIAL, P.VALOR_FINAL, P.QUANTIDADE_PARTICIPANTE",
                               "  FROM NORIX_MAT.PARAMETRO_COTACAO_PARTICIPANTE P",
                               " WHERE P.ID_PARAMETRO_MATERIAIS = :ID_PARAMETRO_MATERIAIS",
                               "   AND P.QUANTIDADE_PARTICIPANTE = :PARTICIPANTES"});

    // Users are kept per company, not per parameters row, so the query has to be reopened with the
    // new code when the company changes.
    Q_Compras_Usuarios = CriaQuery(this, QStringLiteral("Q_Compras_Usuarios"), QStringLiteral("Data_Base"),
                                   {"select * from norix_mat.parametro_materiais_usuario_cp",
                                    " where codigo_empresa = :codigo_empresa"});
    dsCompras_Usuarios = CriaFonte(this, QStringLiteral("dsCompras_Usuarios"), Q_Compras_Usuarios);

    // Materials whose issue requires a bar-code reading, for one company. Family and group come
    // out as "code - name", for example code 12 and name X as "12 - X", which is the text the
    // group rows of the grid show. The sort by family and group codes matches that grouping, and
    // the inner join leaves out links whose material is not in v_material.
    Q_MaterialSaidaCodBarras = CriaQuery(
        this, QStringLiteral("Q_MaterialSaidaCodBarras"), QStringLiteral("data_base"),
        {"select s.id_material_saida_codbarras,", "       s.codigo_empresa,", "       s.codigo_material,",
         "       s.tipo_codigo_barra,", "       m.nome,", "       m.codigo_familia,",
         "       m.codigo_familia || ' - ' || m.familia familia,", "       m.codigo_grupo,",
         "       m.codigo_grupo || ' - ' || m.grupo grupo", "  from norix_mat.material_saida_codbarras s,",
         "       norix_mat.v_material m", " where m.codigo_material = s.codigo_material",
         "   and s.codigo_empresa  = :codigo_empresa",
         " order by m.codigo_familia, m.codigo_grupo, s.codigo_material"});
    // Additions and removals wait in the cache until applied; the joined select cannot be written
    // back directly, so the update object names the one table to change.
    Q_MaterialSaidaCodBarras->CachedUpdates = true;
    UP_MaterialSaidaCodBarras = new db::TUpdateSQL(this);
    UP_MaterialSaidaCodBarras->SetName(QStringLiteral("UP_MaterialSaidaCodBarras"));
    UP_MaterialSaidaCodBarras->InsertSQL.SetText(QStringLiteral(
        R"(insert into norix_mat.material_saida_codbarras
  (id_material_saida_codbarras, codigo_empresa, codigo_material, tipo_codigo_barra)
values
  (:id_material_saida_codbarras, :codigo_empresa, :codigo_material, :tipo_codigo_barra))"));
    // Only the material and the type of bar code can change. The company appears in the condition
    // but not among the assignments, so an edit cannot move a link to another company.
    UP_MaterialSaidaCodBarras->ModifySQL.SetText(QStringLiteral(
        R"(update norix_mat.material_saida_codbarras
   set codigo_material = :codigo_material,
       tipo_codigo_barra = :tipo_codigo_barra
 where id_material_saida_codbarras = :old_id_material_saida_codbarras
   and codigo_empresa = :old_codigo_empresa)"));
    UP_MaterialSaidaCodBarras->DeleteSQL.SetText(QStringLiteral(
        R"(delete from norix_mat.material_saida_codbarras
 where id_material_saida_codbarras = :old_id_material_saida_codbarras
   and codigo_empresa = :old_codigo_empresa)"));
    Q_MaterialSaidaCodBarras->SetUpdateObject(UP_MaterialSaidaCodBarras);
    DS_MaterialSaidaCodBarras = CriaFonte(this, QStringLiteral("DS_MaterialSaidaCodBarras"), Q_MaterialSaidaCodBarras);

    // A two-row list made from Dual: the id is the value and the description the caption. A
    // further type needs another "union all" branch here.
    Q_TipoCodBarras = CriaQuery(this, QStringLiteral("Q_TipoCodBarras"), QStringLiteral("Data_Base"),
                                {"select 0 ID, 'Simples' descricao from Dual", "union all",
                                 "select 1 ID, 'Prefixo 2' descricao from Dual"});
    DS_TipoCodBarras = CriaFonte(this, QStringLiteral("DS_TipoCodBarras"), Q_TipoCodBarras);

    // Groups that hold a material in a warehouse of the company (the material's own warehouse,
    // else its family's).
    Q_MateriaisBRC = CriaQuery(
        this, QStringLiteral("Q_MateriaisBRC"), QStringLiteral("data_base"),
        {"select g.codigo_familia,", "       fa.nome descricao_familia,", "       g.codigo_grupo,",
         "       g.nome descricao_grupo,", "       l.codigo_linha,", "       l.descricao descricao_linha,",
         "       g.sequencial_linha", "  from norix_mat.grupo g",
         "  join norix_mat.familia fa on fa.codigo_familia = g.codigo_familia",
         "  left outer join norix_ven.linha l on l.sequencial_linha = g.sequencial_linha",
         " where g.ativo = 1", "   and exists (select 1",
         "                 from norix_mat.material m, norix_mat.almoxarifado a",
         "                where m.codigo_familia = g.codigo_familia",
         "                  and m.codigo_grupo = g.codigo_grupo", "                  and m.situacao = 'D'",
         "                  and a.codigo_almoxarifado = nvl(m.codigo_almoxarifado, fa.codigo_almoxarifado)",
         "                  and a.codigo_empresa = :codigo_empresa)",
         " order by g.codigo_familia, g.codigo_grupo"});
    // Line changes for several groups can be collected and applied together. The outer join keeps
    // groups that have no product line yet, so these can be given their first one.
    Q_MateriaisBRC->CachedUpdates = true;
    upd_MateriaisBRC = new db::TUpdateSQL(this);
    upd_MateriaisBRC->SetName(QStringLiteral("upd_MateriaisBRC"));
    // A group code is unique only within its family, which is why the condition uses both codes.
    // Only sequencial_linha is assigned: the line's code and description come from the joined
    // table and are not saved by this statement.
    for (const char* linha : {"update norix_mat.grupo ", "  set sequencial_linha = :sequencial_linha ",
                              "  where codigo_grupo = :old_codigo_grupo", "     and codigo_familia = :old_codigo_familia"})
        upd_MateriaisBRC->ModifySQL.Add(QLatin1String(linha));
    Q_MateriaisBRC->SetUpdateObject(upd_MateriaisBRC);
    DS_MateriaisBRC = CriaFonte(this, QStringLiteral("DS_MateriaisBRC"), Q_MateriaisBRC);

    // Built by hand instead of through CriaQuery, because its select list is generated from
    // ColunasConfigNorix in the loop below.
    Q_CONFIG_NORIX = new db::TQuery(this);
    Q_CONFIG_NORIX->SetName(QStringLiteral("Q_CONFIG_NORIX"));
    Q_CONFIG_NORIX->SetDatabaseName(QStringLiteral("data_base"));
    Q_CONFIG_NORIX->CachedUpdates = true;
    upd_CONFIG_NORIX = new db::TUpdateSQL(this);
    upd_CONFIG_NORIX->SetName(QStringLiteral("upd_CONFIG_NORIX"));
    upd_CONFIG_NORIX->ModifySQL.Add(QStringLiteral("update NORIX.CONFIG_NORIX "));
    // The update already holds two lines when the loop begins, so the line count cannot tell which
    // column is first there; the loop checks the column name for that.
    upd_CONFIG_NORIX->ModifySQL.Add(QStringLiteral("   set  "));
    // Adds each column to both statements in one pass, so what is read and what is written cannot
    // drift apart. A column added to the array appears in both without further changes.
    for (const char* c : ColunasConfigNorix) {
        const QString coluna = QLatin1String(c);
        // While the SQL is still empty the line opens with "select c."; every later one starts
        // with a comma. The first two lines are thus "select c.FAIXA_NUMERICA_ATIVAR" and "     ,
        // c.FAIXA_NUMERICA_PRODUTO_INI".
        Q_CONFIG_NORIX->SQL.Add((Q_CONFIG_NORIX->SQL.Count() == 0 ? QStringLiteral("select c.")
                                                                   : QStringLiteral("     , c."))
                                + coluna);
        // Produces "COLUMN = :COLUMN" with the parameter named like the column, which lets the
        // update object match parameters to fields. Only FAIXA_NUMERICA_ATIVAR goes without a
        // comma; with another column at the front, the set clause would begin with one.
        upd_CONFIG_NORIX->ModifySQL.Add((coluna == QLatin1String("FAIXA_NUMERICA_ATIVAR") ? QStringLiteral("       ")
                                                                                           : QStringLiteral("     , "))
                                        + coluna + QStringLiteral(" = :") + coluna);
    }
    // The from line closes the select only after all the columns are in, so it has to stay after
    // the loop.
    Q_CONFIG_NORIX->SQL.Add(QStringLiteral("  from NORIX.CONFIG_NORIX c"));
    Q_CONFIG_NORIX->SetUpdateObject(upd_CONFIG_NORIX);
    dsCONFIG_NORIX = CriaFonte(this, QStringLiteral("dsCONFIG_NORIX"), Q_CONFIG_NORIX);
}

// Creates the company box and all the main pages, still empty. Every CriaAba method uses one of
// these pages as a parent, so none of them can run before this one.
void TF_Parametros_Materiais_Detalhe::CriaEmpresa(db::TDataSource* ds)
{
    Panel1 = new ui::TPanel(this);
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->SetParent(this);
    Panel1->SetCaption(QString());
    // The company strip is docked at the top and stays visible whichever page is active, since the
    // whole row belongs to that company.
    Panel1->SetAlign(ui::alTop);
    Panel1->SetHeight(44);
    Label1 = CriaLabel(this, Panel1, QStringLiteral("Label1"), QStringLiteral("Empresa"), 10, 15);
    // Two sources meet in this box: ds is where the choice is stored, DS_Empresa is where the
    // choices come from. The key and the stored column share the name CODIGO_EMPRESA, while the
    // visible text is the composed RAZAO_SOCIAL.
    DBLookupComboBox1 = CriaLookupCombo(this, Panel1, QStringLiteral("DBLookupComboBox1"), 62, 11, 430, ds,
                                        QStringLiteral("CODIGO_EMPRESA"), DS_Empresa, QStringLiteral("CODIGO_EMPRESA"),
                                        QStringLiteral("RAZAO_SOCIAL"));
    // Closing the list covers a choice made with the mouse.
    DBLookupComboBox1->OnCloseUp = ui::Method(this, &Form::DBLookupComboBox1CloseUp);
    // Leaving the box covers a choice made with the keyboard, when the list may never have been
    // dropped down.
    DBLookupComboBox1->OnExit = ui::Method(this, &Form::DBLookupComboBox1CloseUp);

    PageControl1 = CriaPaginas(this, this, QStringLiteral("PageControl1"));
    // Runs on each switch between main pages; the pages nested inside them have controls of their
    // own and do not trigger it.
    PageControl1->OnChange = ui::Method(this, &Form::PageControl1Change);
    // The pages appear in the order they are created, so moving one of these lines moves its tab.
    TabSheet1 = CriaAba(this, PageControl1, QStringLiteral("TabSheet1"), QStringLiteral("Geral"));
    TabSheet2 = CriaAba(this, PageControl1, QStringLiteral("TabSheet2"), QStringLiteral("Tipo Movimentação Estoque"));
    TabSheet3 = CriaAba(this, PageControl1, QStringLiteral("TabSheet3"), QStringLiteral("Custo Médio"));
    TabSheet4 = CriaAba(this, PageControl1, QStringLiteral("TabSheet4"), QStringLiteral("Alçada"));
    tbRequisicoes = CriaAba(this, PageControl1, QStringLiteral("tbRequisicoes"), QStringLiteral("Requisições"));
    tbNotaEnergia = CriaAba(this, PageControl1, QStringLiteral("tbNotaEnergia"), QStringLiteral("Nota Energia Elétrica"));
    tbNomativaBRC = CriaAba(this, PageControl1, QStringLiteral("tbNomativaBRC"), QStringLiteral("Normativa BRC"));
    Compra = CriaAba(this, PageControl1, QStringLiteral("Compra"), QStringLiteral("Compras"));
    // The purchases page also reacts to being shown, in addition to the change event of the page
    // control, so work tied to this page alone can be put there.
    Compra->OnShow = ui::Method(this, &Form::CompraShow);
    tabDevolucao = CriaAba(this, PageControl1, QStringLiteral("tabDevolucao"), QStringLiteral("Devolução"));
    TbS_DIFAL = CriaAba(this, PageControl1, QStringLiteral("TbS_DIFAL"), QStringLiteral("DIFAL"));
    TabS_Ressarcimento = CriaAba(this, PageControl1, QStringLiteral("TabS_Ressarcimento"), QStringLiteral("Ressarcimento"));
}

// Fills the first page from two sources: the upper fields edit the parameters row, the group of
// numeric ranges reads the system configuration.
void TF_Parametros_Materiais_Detalhe::CriaAbaGeral(db::TDataSource* ds)
{
    CriaLabel(this, TabSheet1, QStringLiteral("LbPortaImpressao"), QStringLiteral("Porta Impressão Etiquetas"), 12, 15);
    DBComboBox1 = new ui::TDBComboBox(this);
    DBComboBox1->SetName(QStringLiteral("DBComboBox1"));
    DBComboBox1->SetParent(TabSheet1);
    DBComboBox1->SetBounds(170, 12, 90, 21);
    // A drop-down list accepts no free text, so from here the column can receive only one of the
    // seven port names below, stored exactly as displayed.
    DBComboBox1->SetStyle(ui::csDropDownList);
    DBComboBox1->Items()->AddStrings({QStringLiteral("PRN"), QStringLiteral("LPT1"), QStringLiteral("LPT2"),
                                      QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                                      QStringLiteral("COM4")});
    DBComboBox1->SetDataSource(ds);
    DBComboBox1->SetDataField(QStringLiteral("PORTA_IMPRESSAO_ETIQUETAS"));
    {
        // The struct is a short-lived carrier: edit and button are copied to members for the
        // search handlers, while the description needs no member because it follows its field.
        const CampoBusca especie = CriaCampoBusca(this, TabSheet1, ds, QStringLiteral("Espécie Título"),
                                                  QStringLiteral("DBEdit6"), QStringLiteral("b_EspecieTitulo"),
                                                  QStringLiteral("txtEspecieTitulo"), QStringLiteral("CODIGO_ESPECIE"),
                                                  QStringLiteral("DESCRICAO"), 12, 42, 158);
        DBEdit6 = especie.edit;
        b_EspecieTitulo = especie.botao;
        const CampoBusca layout = CriaCampoBusca(this, TabSheet1, ds, QStringLiteral("Layout Etiqueta Material"),
                                                 QStringLiteral("DBEdit18"), QStringLiteral("b_LayoutEtiquetaMaterial"),
                                                 QStringLiteral("txtLayoutEtiquetaMaterial"),
                                                 QStringLiteral("ID_LAYOUT_ETQ_MATERIAL"),
                                                 QStringLiteral("DESCRICAO_LAYOUT_EXP"), 12, 70, 158);
        DBEdit18 = layout.edit;
        b_LayoutEtiquetaMaterial = layout.botao;
    }
    // Stands directly above the two block-reason fields, one for inclusion and one for alteration
    // of a product.
    ckbUtilizaWorkflowProduto = CriaCaixa(this, TabSheet1, QStringLiteral("ckbUtilizaWorkflowProduto"), ds,
                                          QStringLiteral("UTILIZA_WORKFLOW_PRODUTOS"),
                                          QStringLiteral("Utiliza Workflow para Produtos"), 12, 104, 260);
    {
        // Each reason has its own id column and its own description column in the row, so the two
        // searches do not overwrite each other.
        const CampoBusca inclusao = CriaCampoBusca(
            this, TabSheet1, ds, QStringLiteral("Motivo Bloqueio Inclusão"), QStringLiteral("edtMotivoInativarInclusao"),
            QStringLiteral("btnMotivoInativarInclusao"), QStringLiteral("txtMotivoInativarInclusao"),
            QStringLiteral("ID_MOTIVO_INATIVAR_INCLUSAO"), QStringLiteral("DESC_MOTIVO_INATIVAR_INCLUSAO"), 12, 128, 158);
        edtMotivoInativarInclusao = inclusao.edit;
        btnMotivoInativarInclusao = inclusao.botao;
        const CampoBusca alteracao = CriaCampoBusca(
            this, TabSheet1, ds, QStringLiteral("Motivo Bloqueio Alteração"), QStringLiteral("edtMotivoInativarAlteracao"),
            QStringLiteral("btnMotivoInativarAlteracao"), QStringLiteral("txtMotivoInativarAlteracao"),
            QStringLiteral("ID_MOTIVO_INATIVAR_ALTERACAO"), QStringLiteral("DESC_MOTIVO_INATIVAR_ALTERACAO"), 12, 156, 158);
        edtMotivoInativarAlteracao = alteracao.edit;
        btnMotivoInativarAlteracao = alteracao.botao;
    }
    gbFaixasNumericas = CriaGrupo(this, TabSheet1, QStringLiteral("gbFaixasNumericas"),
                                  QStringLiteral(" Controle de Faixas Numéricas para Código de Suprimentos, Produtos e Serviços "),
                                  12, 196, 560, 150);
    // Bound to the configuration, not to ds: this switch and the ranges under it hold for the
    // whole system, whatever company the row belongs to.
    cbControleFaixaNumAtiva = CriaCaixa(this, gbFaixasNumericas, QStringLiteral("cbControleFaixaNumAtiva"), dsCONFIG_NORIX,
                                        QStringLiteral("FAIXA_NUMERICA_ATIVAR"), QStringLiteral("Ativar"), 14, 26, 80);
    {
        // One line of the table per range. ini and fim are addresses of form members, which lets
        // the loop below fill edtSupIni, edtSupFim and the others without naming them.
        struct Faixa {
            const char* rotulo;
            ui::TDBEdit** ini;
            const char* nomeIni;
            const char* campoIni;
            ui::TDBEdit** fim;
            const char* nomeFim;
            const char* campoFim;
        };
        const Faixa faixas[] = {
            {"Suprimentos", &edtSupIni, "edtSupIni", "FAIXA_NUMERICA_SUPRIMENTO_INI", &edtSupFim, "edtSupFim",
             "FAIXA_NUMERICA_SUPRIMENTO_FIM"},
            {"Produtos", &edtProdIni, "edtProdIni", "FAIXA_NUMERICA_PRODUTO_INI", &edtProdFim, "edtProdFim",
             "FAIXA_NUMERICA_PRODUTO_FIM"},
            {"Serviços", &edtServIni, "edtServIni", "FAIXA_NUMERICA_SERVICO_INI", &edtServFim, "edtServFim",
             "FAIXA_NUMERICA_SERVICO_FIM"},
        };
        // The three rows land at 54, 82 and 110, all within the group's height of 150; a fourth at
        // 138 would not fit without a taller frame.
        int top = 54;
        for (const Faixa& f : faixas) {
            // The start edit gives its name to both labels of the row, "Lb" for the caption and
            // "LbA" for the "a" between the limits, which keeps the two apart.
            const QString nome = QString::fromUtf8(f.nomeIni);
            CriaLabel(this, gbFaixasNumericas, QStringLiteral("Lb") + nome, QString::fromUtf8(f.rotulo), 14, top + 3);
            *f.ini = CriaDBEdit(this, gbFaixasNumericas, nome, dsCONFIG_NORIX, QLatin1String(f.campoIni), 110, top, 100);
            CriaLabel(this, gbFaixasNumericas, QStringLiteral("LbA") + nome, QStringLiteral("a"), 220, top + 3);
            *f.fim = CriaDBEdit(this, gbFaixasNumericas, QLatin1String(f.nomeFim), dsCONFIG_NORIX,
                              QLatin1String(f.campoFim), 236, top, 100);
            (*f.ini)->SetMaxLength(9);
            (*f.fim)->SetMaxLength(9);
            // Both limits were just cut to nine characters, so 999999999 is the largest number
            // that can be typed in either.
            top += 28;
        }
    }
    // The system-wide ranges are written apart from the row, after their overlap checks; until
    // those run here they are shown, not edited, so nothing typed is silently dropped.
    cbControleFaixaNumAtiva->SetReadOnly(true);
    for (ui::TDBEdit* e : {edtSupIni, edtSupFim, edtProdIni, edtProdFim, edtServIni, edtServFim})
        e->SetReadOnly(true);
}

// Builds fifteen code fields, one per kind of stock movement, from a table. None of the controls
// is kept in a member, so later access has to go through the component names given here.
void TF_Parametros_Materiais_Detalhe::CriaAbaMovimentacao(db::TDataSource* ds)
{
    {
        // rotulo is shown to the user; edit and botao become component names; campo and descricao
        // are the row's code and description columns.
        struct Tipo {
            const char* rotulo;
            const char* campo;
            const char* edit;
            const char* botao;
            const char* descricao;
        };
        // The order of the table is the order on screen and has no other effect, since nothing
        // refers to these rows by position.
        const Tipo tipos[] = {
            {"Requisição", "REQUISICAO_SAIDA", "DBEdit2", "b_Requisicao", "DESCRICAO_REQUISICAO"},
            {"Aplicação Direta", "APLICACAO_DIRETA", "DBEdit3", "b_Aplicacao", "DESCRICAO_APLICACAO"},
            {"Entrada Balanço", "ENTRADA_BALANCO", "DBEdit4", "b_Entrada", "DESCRICAO_ENTRADA"},
            {"Saída Balanço", "SAIDA_BALANCO", "DBEdit21", "b_Saida", "DESCRICAO_SAIDA"},
            {"Devolução Requisição", "DEVOLUCAO_ENTRADA", "DBEdit9", "b_Devolucao", "DESCRICAO_DEVOLUCAO"},
            {"Devolução Nota Entrada", "TIPO_MOV_DEVOLUCAO_ENTRADA", "DBEdit10", "b_dev_entrada", "DESCRICAO_DEVOL_ENTRADA"},
            {"Cancelamento Dev. N. Entrada", "TIPO_MOV_CANCEL_DEVOL_ENTRADA", "DBEdit11", "b_CancDevEnt",
             "DESCRICAO_CANCEL_DEVOL_ENT"},
            {"Cancelamento Dev. N. Saída", "TIPO_MOV_CANCEL_DEVOL_SAIDA", "DBEdit12", "b_CancDevSai",
             "DESCRICAO_CANCEL_DEVOL_SAI"},
            {"Baixa automática Faturamento", "TIPO_MOV_SAIDA_FATURAMENTO", "DBEdit13", "SpeedButton1",
             "DESCRICAO_SAIDA_FATURAMENTO"},
            {"Ajuste Entrada (Recepção Física)", "TIPO_MOV_AJUSTE_ENTRADA", "edtAjusteEntrada", "btnAjusteEntrada",
             "DESCRICAO_AJUSTE_ENTRADA"},
            {"Ajuste Saída (Recepção Física)", "TIPO_MOV_AJUSTE_SAIDA", "edtAjusteSaida", "btnAjsuteSaida",
             "DESCRICAO_AJUSTE_SAIDA"},
            {"Notas Referenciadas", "TIPO_MOV_NOTA_REFERENCIADA", "edtNotasReferenciadas", "btnNotasReferenciadas",
             "DESC_TIPO_MOVIMENTO_REF"},
            {"Retorno de Material Requisição", "TP_MOV_RETORNO_MATERIAL", "DBEditRetMatREq", "b_ret_mat",
             "DESC_TIPO_RETMAT"},
            {"Entrada Requisição Almoxarifado", "TP_MOV_ENTRADA_ALMOX_DESTINO", "DBEdtEntReqAlm", "b_ent_req",
             "DESC_TIPO_ENT"},
            {"Ordem Serviço (Manut. Industrial)", "TP_MOV_OS_MANUT_INDUSTRIAL", "edTipoManutencao", "btnTipoManutencao",
             "DESCRICAO_MV_MANUTENCAO"},
        };
        // Rows are 27 pixels apart, so the fifteenth stands at 388 and top is 415 when the loop
        // ends, where the field for days goes.
        int top = 10;
        for (const Tipo& t : tipos) {
            // Captions contain accented letters and are decoded as UTF-8; component and column
            // names are plain ASCII, for which Latin-1 is enough.
            const QString edit = QLatin1String(t.edit);
            // The edit's name also makes the names of its neighbours: "DBEdit2" gives "LbDBEdit2"
            // and "txtDBEdit2". Only the button has a name of its own in the table.
            CriaCampoBusca(this, TabSheet2, ds, QString::fromUtf8(t.rotulo), edit, QLatin1String(t.botao),
                           QStringLiteral("txt") + edit, QLatin1String(t.campo), QLatin1String(t.descricao), 12, top, 210);
            top += 27;
        }
        // Uses the top left over from the loop, so it moves down by itself when a movement type is
        // added. Its edit at 222 matches 12 + 210, the column of the edits above.
        CriaLabel(this, TabSheet2, QStringLiteral("LbDiasFuturosEstoque"), QStringLiteral("Dias Futuros Estoque"), 12, top + 3);
        CriaDBEdit(this, TabSheet2, QStringLiteral("DBEdit7"), ds, QStringLiteral("DIAS_FUTUROS_ESTOQUE"),
                 222, top, 70);
    }
}

// Fills two pages, the average cost and the approval limits, the second being only a pair of
// switches.
void TF_Parametros_Materiais_Detalhe::CriaAbaCustoMedio(db::TDataSource* ds)
{
    DBCheckBox3 = CriaCaixa(this, TabSheet3, QStringLiteral("DBCheckBox3"), ds, QStringLiteral("DESCONTO_AUTOMATICO_CUSTO"),
                            QStringLiteral("Desconto Produtos com Substituição PIS/COFINS"), 12, 14, 330);
    CriaLabel(this, TabSheet3, QStringLiteral("LbPercentualDesconto"), QStringLiteral("Percentual"), 30, 45);
    // Placed further in than the check box above because the percentage is a detail of that
    // option.
    DBEdit5 = CriaDBEdit(this, TabSheet3, QStringLiteral("DBEdit5"), ds, QStringLiteral("PERCENTUAL_DESCONTO_CUSTO"), 100, 42, 80);

    // The approval switches of the row, on their own tab.
    CriaCaixa(this, TabSheet4, QStringLiteral("ckbUtilizaAlcadaMinimo"), ds, QStringLiteral("UTILIZA_ALCADA_MINIMO"),
              QStringLiteral("Utiliza Alçada Mínima"), 12, 14, 330);
    CriaCaixa(this, TabSheet4, QStringLiteral("ckbAtivarAlcadasCompras"), ds, QStringLiteral("ATIVAR_ALCADAS_COMPRAS"),
              QStringLiteral("Ativar Alçadas de Compras"), 12, 40, 330);
}

// Fills the two inner pages for requisitions: bar-code reading and reservations on the first,
// automatic cancellation on the second. The grid edits its own data set, whereas the other fields
// edit the row.
void TF_Parametros_Materiais_Detalhe::CriaAbaRequisicoes(db::TDataSource* ds)
{
    // The inner pages are created first because everything below is placed on one of them.
    PageControl6 = CriaPaginas(this, tbRequisicoes, QStringLiteral("PageControl6"));
    TabSheet10 = CriaAba(this, PageControl6, QStringLiteral("TabSheet10"), QStringLiteral("Geral"));
    tsCancelaAutoRequisicoes = CriaAba(this, PageControl6, QStringLiteral("tsCancelaAutoRequisicoes"),
                                          QStringLiteral("Cancelamento Automático de Requisições"));
    cbUtilizaSaidaMateriaisLeituraCodBarras =
        CriaCaixa(this, TabSheet10, QStringLiteral("cbUtilizaSaidaMateriaisLeituraCodBarras"), ds,
                  QStringLiteral("CODIGO_BARRAS_SAIDA_MATERIAL"),
                  QStringLiteral("Utiliza Saída de Materiais com Leitura de Código de Barras"), 12, 10, 420);
    // Indented under the previous option, on which it depends: blocking after a reading error has
    // a meaning only where codes are read.
    cbBloquearRequisicaoCodBarras =
        CriaCaixa(this, TabSheet10, QStringLiteral("cbBloquearRequisicaoCodBarras"), ds,
                  QStringLiteral("BLOQUEAR_REQUISI_ERRO_LEITURA"),
                  QStringLiteral("Bloquear Requisição com Erro de Leitura"), 30, 32, 400);
    gbMateriaisLeituraCodBarrasObrigatorio =
        CriaGrupo(this, TabSheet10, QStringLiteral("gbMateriaisLeituraCodBarrasObrigatorio"),
                  QStringLiteral(" Materiais com leitura de Código de Barras Obrigatória "), 12, 56, 560, 180);
    grd_MateriaisLeituraCodBarrasObrigatorio = new ui::TcxGrid(this);
    grd_MateriaisLeituraCodBarrasObrigatorio->SetName(QStringLiteral("grd_MateriaisLeituraCodBarrasObrigatorio"));
    grd_MateriaisLeituraCodBarrasObrigatorio->SetParent(gbMateriaisLeituraCodBarrasObrigatorio);
    grd_MateriaisLeituraCodBarrasObrigatorio->SetBounds(10, 20, 505, 150);
    view_MateriaisLeituraCodBarrasObrigatorio = new ui::TcxGridDBTableView(this);
    view_MateriaisLeituraCodBarrasObrigatorio->SetName(QStringLiteral("view_MateriaisLeituraCodBarrasObrigatorio"));
    // The grid is only the frame; the view attached to its level holds the columns and the data
    // binding, so data settings go to the view.
    grd_MateriaisLeituraCodBarrasObrigatorio->AddLevel()->SetGridView(view_MateriaisLeituraCodBarrasObrigatorio);
    view_MateriaisLeituraCodBarrasObrigatorio->DataController()->SetDataSource(DS_MaterialSaidaCodBarras);
    // The rows are grouped by family, then group: those two columns only name the group rows.
    for (auto [campo, titulo, largura, editavel, grupo] :
         {std::tuple{"FAMILIA", "Família", 150, false, 0}, {"GRUPO", "Grupo", 150, false, 1},
          {"CODIGO_MATERIAL", "Código", 70, false, -1}, {"NOME", "Material", 280, false, -1},
          {"TIPO_CODIGO_BARRA", "Tipo Código Barras", 120, true, -1}}) {
        // Creates the column and names it after the view plus the field, for example the view's
        // name followed by "NOME".
        ui::TcxGridDBColumn* c = CriaColunaVisao(
            view_MateriaisLeituraCodBarrasObrigatorio,
            QStringLiteral("view_MateriaisLeituraCodBarrasObrigatorio") + QLatin1String(campo), QLatin1String(campo),
            QString::fromUtf8(titulo), largura);
        c->SetHeaderAlignmentHorz(ui::taCenter);
        // The index gives the nesting level of the grouping: 0 for family outside, 1 for group
        // inside, and -1 for a column that is displayed normally.
        c->SetGroupIndex(grupo);
        // Everything but the type of bar code is locked, as the remaining columns are either
        // joined data or the material that identifies the link.
        c->Editing = editavel;
        // The member ends up pointing at the last editable column, so a second editable entry in
        // the table would need another way to find this one.
        if (editavel)
            view_MateriaisLeituraCodBarrasObrigatorioTIPO_CODIGO_BARRA = c;
    }
    btnIncluiMaterialLeituraCodBarrasObrigatorio =
        CriaBotaoBusca(this, gbMateriaisLeituraCodBarrasObrigatorio,
                       QStringLiteral("btnIncluiMaterialLeituraCodBarrasObrigatorio"), 522, 20,
                       QStringLiteral("Inclui Material com leitura de Código de Barras Obrigatória "));
    // Turns the search button into an add button by replacing its caption.
    btnIncluiMaterialLeituraCodBarrasObrigatorio->SetCaption(QStringLiteral("+"));
    btnExcluiMaterialLeituraCodBarrasObrigatorio =
        CriaBotaoBusca(this, gbMateriaisLeituraCodBarrasObrigatorio,
                       QStringLiteral("btnExcluiMaterialLeituraCodBarrasObrigatorio"), 522, 46,
                       QStringLiteral("Exclui Material com leitura de Código de Barras Obrigatória "));
    btnExcluiMaterialLeituraCodBarrasObrigatorio->SetCaption(QStringLiteral("-"));
    // Begins the reservation block; the warehouse, days and hour below belong to this option and
    // are indented.
    ckbGerarReservaMateriaisExecucaoPreventivas =
        CriaCaixa(this, TabSheet10, QStringLiteral("ckbGerarReservaMateriaisExecucaoPreventivas"), ds,
                  QStringLiteral("GERA_RESERVA_PREVENTIVA"),
                  QStringLiteral("Gerar Reserva Materiais para Execução Preventivas"), 12, 246, 400);
    {
        // The distance of 160 from left edge 30 puts the edit at 190, in line with the days field
        // below it.
        const CampoBusca reserva = CriaCampoBusca(
            this, TabSheet10, ds, QStringLiteral("Almoxarifado para Reservas"), QStringLiteral("edtAlmoxarifadoReserva"),
            QStringLiteral("btnAlmoxarifadoReserva"), QStringLiteral("txtAlmoxarifadoReserva"),
            QStringLiteral("ALMOXARIFADO_RESERVA"), QStringLiteral("DESCRICAO_ALMOXARIFADO_RESERVA"), 30, 270, 160);
        edtAlmoxarifadoReserva = reserva.edit;
        btnAlmoxarifadoReserva = reserva.botao;
    }
    CriaLabel(this, TabSheet10, QStringLiteral("LbDiasExecucaoReserva"), QStringLiteral("Dias Execução"), 30, 301);
    edtDiasExecucaoReserva = CriaDBEdit(this, TabSheet10, QStringLiteral("edtDiasExecucaoReserva"), ds,
                                      QStringLiteral("DIAS_EXECUCAO_RESERVA"), 190, 298, 50);
    CriaLabel(this, TabSheet10, QStringLiteral("LbHoraExecucaoJobReserva"), QStringLiteral("Hora Execução"), 260, 301);
    // Bound to the text form of the hour. The time column of the row is a separate field, so
    // typing here alone does not change it.
    edtHoraExecucaoJobReserva = CriaDBEdit(this, TabSheet10, QStringLiteral("edtHoraExecucaoJobReserva"), ds,
                                         QStringLiteral("DESC_HR_EXECUCAO_JOB_RESERVA"), 350, 298, 50);
    // The mask takes one optional and three required digits, keeps the colon in the stored text
    // (the 1) and shows blanks for places not yet filled. Typing 0730 leaves "07:30" in the field.
    // It fixes the shape of the entry, not the range of hours and minutes.
    edtHoraExecucaoJobReserva->SetEditMask(QStringLiteral("!90:00;1; "));

    // Opens the cancellation block, where the days and the hour below say after how long and at
    // what time it happens.
    DBCheckBox10 = CriaCaixa(this, tsCancelaAutoRequisicoes, QStringLiteral("DBCheckBox10"), ds,
                             QStringLiteral("CANCELAR_REQUISICAO_AUTOMATIC"),
                             QStringLiteral("Cancelar Requisições Pendentes "), 12, 14, 260);
    CriaLabel(this, tsCancelaAutoRequisicoes, QStringLiteral("LbDiasRequisicao"), QStringLiteral("Após"), 30, 45);
    DBEdit20 = CriaDBEdit(this, tsCancelaAutoRequisicoes, QStringLiteral("DBEdit20"), ds, QStringLiteral("DIAS_REQUISICAO"),
                        70, 42, 50);
    CriaLabel(this, tsCancelaAutoRequisicoes, QStringLiteral("LbDiasRequisicaoDias"), QStringLiteral("dias"), 126, 45);
    CriaLabel(this, tsCancelaAutoRequisicoes, QStringLiteral("LbHoraExecCancelaRequisicoes"),
               QStringLiteral("Hora Execução"), 30, 75);
    // Works like the reservation hour on the other page, with a column of its own, so the two jobs
    // can run at different times.
    edtHoraExecCancelaRequisicoes = CriaDBEdit(this, tsCancelaAutoRequisicoes, QStringLiteral("edtHoraExecCancelaRequisicoes"),
                                             ds, QStringLiteral("DESC_HR_EXECUCAO_CANCELA_REQ"), 120, 72, 50);
    edtHoraExecCancelaRequisicoes->SetEditMask(QStringLiteral("!90:00;1; "));
}

// Two lookup boxes over fixed views. The row stores the codes, and the descriptions come from the
// lists, which therefore have to be open for the boxes to show any text.
void TF_Parametros_Materiais_Detalhe::CriaAbaNotaEnergia(db::TDataSource* ds)
{
    CriaLabel(this, tbNotaEnergia, QStringLiteral("LbTipoLigacao"), QStringLiteral("Tipo Ligação"), 12, 15);
    cmbTipoLigacao = CriaLookupCombo(this, tbNotaEnergia, QStringLiteral("cmbTipoLigacao"), 110, 12, 260, ds,
                                     QStringLiteral("CODIGO_TIPO_LIGACAO"), dsTipoLigacao, QStringLiteral("CODIGO"),
                                     QStringLiteral("DESCRICAO"));
    CriaLabel(this, tbNotaEnergia, QStringLiteral("LbGrupoTensao"), QStringLiteral("Grupo Tensão"), 12, 45);
    cmbGrupoTensao = CriaLookupCombo(this, tbNotaEnergia, QStringLiteral("cmbGrupoTensao"), 110, 42, 260, ds,
                                     QStringLiteral("CODIGO_GRUPO_TENSAO"), dsGrupoTensao, QStringLiteral("CODIGO"),
                                     QStringLiteral("DESCRICAO"));
}

// Fills two pages with different ways of saving: the grid of product lines goes through
// Q_MateriaisBRC and its cache, the traceability options go through the row.
void TF_Parametros_Materiais_Detalhe::CriaAbaNormativaBRC(db::TDataSource* ds)
{
    PageControl5 = CriaPaginas(this, tbNomativaBRC, QStringLiteral("PageControl5"));
    tabConfiguracaoConversaoMaterialProduto =
        CriaAba(this, PageControl5, QStringLiteral("tabConfiguracaoConversaoMaterialProduto"),
                   QStringLiteral("Configuração conversão Material para Produto"));
    tabRecepcaoMateriaisReastreados = CriaAba(this, PageControl5, QStringLiteral("tabRecepcaoMateriaisReastreados"),
                                                 QStringLiteral("Recepção de Materiais Rastreados"));
    cxGrid2 = new ui::TcxGrid(this);
    cxGrid2->SetName(QStringLiteral("cxGrid2"));
    cxGrid2->SetParent(tabConfiguracaoConversaoMaterialProduto);
    cxGrid2->SetBounds(8, 8, 700, 300);
    grdMateriaisBRC = new ui::TcxGridDBBandedTableView(this);
    grdMateriaisBRC->SetName(QStringLiteral("grdMateriaisBRC"));
    // The banded view is attached to the grid's level, like the plain views elsewhere, and from
    // then on is what the grid displays.
    cxGrid2->AddLevel()->SetGridView(grdMateriaisBRC);
    grdMateriaisBRC->DataController()->SetDataSource(DS_MateriaisBRC);
    for (const char* banda : {"Família", "Grupo", "Linha Produto"})
        grdMateriaisBRC->AddBand(QString::fromUtf8(banda));
    {
        // Describes one column, including the band it goes under, so that code and description
        // pairs can reuse the same two titles.
        struct ColunaBRC {
            const char* nome;
            const char* campo;
            const char* titulo;
            int banda;
            int largura;
        };
        // The first entry spells out its type so that the whole list can be deduced; the others
        // then need only braces. The six widths add up to 680, which fits the grid's 700.
        for (const ColunaBRC& c : {ColunaBRC{"grdMateriaisBRCCodigoFamilia", "CODIGO_FAMILIA", "Código", 0, 60},
                                   {"grdMateriaisBRCDescricaoFamilia", "DESCRICAO_FAMILIA", "Descrição", 0, 160},
                                   {"grdMateriaisBRCCodigoGrupo", "CODIGO_GRUPO", "Código", 1, 60},
                                   {"grdMateriaisBRCDescricaoGrupo", "DESCRICAO_GRUPO", "Descrição", 1, 160},
                                   {"grdMateriaisBRCCodigoLinha", "CODIGO_LINHA", "Código", 2, 70},
                                   {"grdMateriaisBRCDescricaoLinha", "DESCRICAO_LINHA", "Descrição", 2, 170}}) {
            ui::TcxGridDBBandedColumn* coluna = CriaColunaVisao(grdMateriaisBRC, QLatin1String(c.nome),
                                                                QLatin1String(c.campo), QString::fromUtf8(c.titulo),
                                                                c.largura);
            coluna->BandIndex = c.banda;
            // Only the code of the product line can be edited. Family and group identify the
            // record to be updated, and the line's description follows from the code.
            coluna->Editing = QLatin1String(c.campo) == QLatin1String("CODIGO_LINHA");
            // Keeps the editable column in a member, since its search button needs a handler. The
            // condition is true for exactly one entry of the table.
            if (coluna->Editing)
                grdMateriaisBRCCodigoLinha = coluna;
        }
    }
    // Sits beside the grid, not inside it: 8 + 700 ends the grid at 708, and the button starts at
    // 714.
    btnAlterarConfiguracoes = CriaBotaoBusca(this, tabConfiguracaoConversaoMaterialProduto,
                                             QStringLiteral("btnAlterarConfiguracoes"), 714, 8,
                                             QStringLiteral("Alterar Configurações"));
    btnAlterarConfiguracoes->SetCaption(QStringLiteral("✎"));
    // Main switch of this page; the fields that depend on it are indented one step, and those that
    // depend on the quality-control option a second step.
    chkUtilizaBRC = CriaCaixa(this, tabRecepcaoMateriaisReastreados, QStringLiteral("chkUtilizaBRC"), ds,
                              QStringLiteral("UTILIZA_NORMATIVA_BRC"),
                              QStringLiteral("Utiliza Normativa BRC na Rastreabilidade do Recebimento"), 12, 12, 420);
    {
        // Label at 30 plus a distance of 150 puts the edit at 180.
        const CampoBusca recepcao = CriaCampoBusca(
            this, tabRecepcaoMateriaisReastreados, ds, QStringLiteral("Almoxarifado Recepção"),
            QStringLiteral("edtAlmoxarifadoRecepcao"), QStringLiteral("btnAlmoxarifadoRecepcao"),
            QStringLiteral("txtAlmoxarifadoRecepcao"), QStringLiteral("ALMOXARIFADO_RECEP_MATERIAL"),
            QStringLiteral("DESC_ALMOXARIFADO_RECEPCAO"), 30, 38, 150);
        edtAlmoxarifadoRecepcao = recepcao.edit;
        btnAlmoxarifadoRecepcao = recepcao.botao;
    }
    ckbEnviaItensRecepcionadosControleQualidade =
        CriaCaixa(this, tabRecepcaoMateriaisReastreados, QStringLiteral("ckbEnviaItensRecepcionadosControleQualidade"), ds,
                  QStringLiteral("BRC_CONTROLE_QUALIDADE"),
                  QStringLiteral("Enviar itens recepcionados ao Controle de Qualidade"), 30, 72, 400);
    {
        // One step further in at 48, but with a distance of 132, so the edits of both nesting
        // levels share the column at 180.
        const CampoBusca setor = CriaCampoBusca(
            this, tabRecepcaoMateriaisReastreados, ds, QStringLiteral("Setor Responsável"),
            QStringLiteral("edtSetorResponsavelBRC"), QStringLiteral("btnSetorResponsavelBRC"),
            QStringLiteral("txtSetorResponsavelBRC"), QStringLiteral("CODIGO_BRC_BLOQ_REC_SETOR"),
            QStringLiteral("DESCRICAO_BRC_BLOQ_REC_SETOR"), 48, 96, 132);
        edtSetorResponsavelBRC = setor.edit;
        btnSetorResponsavelBRC = setor.botao;
        const CampoBusca motivo = CriaCampoBusca(
            this, tabRecepcaoMateriaisReastreados, ds, QStringLiteral("Motivo Bloqueio"),
            QStringLiteral("edtMotivoBloqueioBRC"), QStringLiteral("btnMotivoBloqueioBRC"),
            QStringLiteral("txtMotivoBloqueioBRC"), QStringLiteral("CODIGO_BRC_BLOQ_REC_MOTIVO"),
            QStringLiteral("DESCRICAO_BRC_BLOQ_REC_MOTIVO"), 48, 124, 132);
        edtMotivoBloqueioBRC = motivo.edit;
        btnMotivoBloqueioBRC = motivo.botao;
    }
}

// Builds the purchase pages, nested up to three levels below the main tab, and then fills them
// page by page. Most fields edit the row; the participants and the users have grids over data sets
// of their own.
void TF_Parametros_Materiais_Detalhe::CriaAbaCompras(db::TDataSource* ds)
{
    // All inner pages are created before any content, since the sections below refer to them as
    // parents.
    PageControl2 = CriaPaginas(this, Compra, QStringLiteral("PageControl2"));
    tsGeral = CriaAba(this, PageControl2, QStringLiteral("tsGeral"), QStringLiteral("Geral"));
    tsMonitoramento = CriaAba(this, PageControl2, QStringLiteral("tsMonitoramento"), QStringLiteral("Monitoramento"));
    tsUsuarios = CriaAba(this, PageControl2, QStringLiteral("tsUsuarios"), QStringLiteral("Usuários"));

    // A strip docked above the inner pages, so that the safety-stock factor and the commitment
    // rule stay visible while the user moves among the pages of PageControl3.
    auto* pnlCompraGeral = new ui::TPanel(this);
    pnlCompraGeral->SetName(QStringLiteral("pnlCompraGeral"));
    pnlCompraGeral->SetParent(tsGeral);
    pnlCompraGeral->SetCaption(QString());
    pnlCompraGeral->SetBevelOuter(ui::bvNone);
    pnlCompraGeral->SetAlign(ui::alTop);
    pnlCompraGeral->SetHeight(56);
    Label26 = CriaLabel(this, pnlCompraGeral, QStringLiteral("Label26"), QStringLiteral("Fator Estoque Segurança"), 8, 20);
    // The label itself reacts to a click, which is easy to miss because it looks like any other
    // caption.
    Label26->OnClick = ui::Method(this, &Form::Label26Click);
    DBEditEstoqueSeguranca = CriaDBEdit(this, pnlCompraGeral, QStringLiteral("DBEditEstoqueSeguranca"), ds,
                                      QStringLiteral("ESTOQUE_SEGURANCA"), 150, 17, 70);
    // Stores "U" or "I". The final 2 is the number of columns, which puts both choices side by
    // side in a frame 46 high.
    DistribUtilCDireta = CriaOpcoes(this, pnlCompraGeral, QStringLiteral("DistribUtilCDireta"), ds,
                                    QStringLiteral("EMPENHO_OBJETO_COMPRA_DIRETA"),
                                    QStringLiteral(" Empenho Objeto Compra Direta "),
                                    {QStringLiteral("Único"), QStringLiteral("Por Item")},
                                    {QStringLiteral("U"), QStringLiteral("I")}, 250, 4, 260, 46, 2);
    DistribUtilCDireta->Font()->SetStyle(ui::fsBold);

    PageControl3 = CriaPaginas(this, tsGeral, QStringLiteral("PageControl3"));
    TabSheetSolicitacao = CriaAba(this, PageControl3, QStringLiteral("TabSheetSolicitacao"), QStringLiteral("Solicitação"));
    TabSheet5 = CriaAba(this, PageControl3, QStringLiteral("TabSheet5"), QStringLiteral("Cotação"));
    TabSheet7 = CriaAba(this, PageControl3, QStringLiteral("TabSheet7"), QStringLiteral("Ordem Compra"));
    TabSheet9 = CriaAba(this, PageControl3, QStringLiteral("TabSheet9"), QStringLiteral("Follow-Up"));
    TabSheetAdiantamento = CriaAba(this, PageControl3, QStringLiteral("TabSheetAdiantamento"), QStringLiteral("Adiantamento"));
    // The quotation page is split once more, as its e-mail format, participant bands and web
    // process are independent of each other.
    PageControl4 = CriaPaginas(this, TabSheet5, QStringLiteral("PageControl4"));
    TabSheet6 = CriaAba(this, PageControl4, QStringLiteral("TabSheet6"), QStringLiteral("Formato E-Mail / Web"));
    TbsParticipantes = CriaAba(this, PageControl4, QStringLiteral("TbsParticipantes"), QStringLiteral("Participantes"));
    TabSheet8 = CriaAba(this, PageControl4, QStringLiteral("TabSheet8"), QStringLiteral("Processo Web"));

    // Solicitação
    chbUnicaSolicitacao = CriaCaixa(this, TabSheetSolicitacao, QStringLiteral("chbUnicaSolicitacao"), ds,
                                    QStringLiteral("UNICA_SOLICITACAO_COMPRA_MAT"),
                                    QStringLiteral("Única Solicitação de Compra por Material"), 8, 8, 300);
    // Has no title because it stands at the right of the check box it completes. It decides until
    // when a single request is kept: "A" while not approved, "O" while no purchase order was
    // generated.
    rdgUnicaSolicitacao = CriaOpcoes(this, TabSheetSolicitacao, QStringLiteral("rdgUnicaSolicitacao"), ds,
                                     QStringLiteral("FORMA_GERA_SOLICITACAO_COMPRA"), QString(),
                                     {QStringLiteral("Enquanto Não Tiver Aprovada"),
                                      QStringLiteral("Enquanto Não Tiver Gerado O.C")},
                                     {QStringLiteral("A"), QStringLiteral("O")}, 316, 0, 420, 34, 2);
    {
        // One notification per line: a switch, the code of its automatic text, a search button and
        // the text's description. Only the switch has a slot that points to a form member.
        struct Notificacao {
            ui::TDBCheckBox** caixa;
            const char* nomeCaixa;
            const char* campo;
            const char* titulo;
            const char* edit;
            const char* botao;
            const char* texto;
            const char* idAutoTexto;
            const char* descricao;
        };
        // Collects the controls in table order so that a few can be picked by position after the
        // loop. The size must equal the number of table rows: a seventh row would write past the
        // end of all three arrays.
        ui::TDBEdit* edits[6] = {};
        ui::TSpeedButton* botoes[6] = {};
        ui::TDBText* textos[6] = {};
        // The order matters here, because positions 1 and 4 are read back after the loop as the
        // two rejection rows. Inserting or moving a line means adjusting those indexes, or the
        // rejection rule would act on another notification.
        const Notificacao notificacoes[] = {
            {&DBCheckBoxnotificarsoliLiberada, "DBCheckBoxnotificarsoliLiberada", "NOTIF_SOLICITACAO_APROVADA",
             "Notificar Solicitação de Compra Aprovada", "DBEditliaprovada", "SpeedButtonbtntextoAprovada",
             "DBTextdescaprovada", "ID_AUTO_TEXTO_SOL_APROVADA", "DESC_AUTO_TEXTO_APROV"},
            {&cxSCompraReprovada, "cxSCompraReprovada", "NOTIF_SOLICITACAO_REPROVADA",
             "Notificar Solicitação de Compra Reprovada", "edtSCompraR", "btnSCompraR", "txtSCompraR",
             "ID_AUTO_TEXTO_SOL_REPROVADA", "DESC_AUTO_TEXTO_REPR"},
            {&DBCheckBoxnotificarocaprovada, "DBCheckBoxnotificarocaprovada", "NOTIF_PROCESSO_LIBERADO",
             "Notificar Processo de Compra Liberado para Aprovação", "DBEditocaprovada",
             "SpeedButtonautotextoocliberada", "DBTextdescprocaprovada", "ID_AUTO_TEXTO_PROC_LIBERADO",
             "DESC_AUTO_TEXTO_OCLIB"},
            {&DBCheckBoxnotificanotaenrrada, "DBCheckBoxnotificanotaenrrada", "NOTIF_COMPRA_APROVADA",
             "Notificar Ordem de Compra Aprovada", "dbdtocaprovada", "SpeedButtonautotextonefec",
             "DBTexdescautotextonefec", "ID_AUTOTEXTO_COMPRAAPROVADA", "DESC_AUTO_TEXTO_COMPAP"},
            {&cxOrdemCompraR, "cxOrdemCompraR", "NOTIF_COMPRA_REPROVADA", "Notificar Ordem de Compra Reprovada",
             "edtOCompraR", "btnOCompraR", "txtOCompraR", "ID_AUTOTEXTO_COMPRAREPROVADA", "DESC_AUTO_TEXTO_COMPRE"},
            {&DBCheckBoxnotifCompra, "DBCheckBoxnotifCompra", "NOTIF_NOTAENTRADA_FECHADA",
             "Notificar Nota de Entrada Fechada", "DBEditnot", "SpeedButtonautotextsoliAprov", "DBTextdescfuncauto",
             "ID_AUTO_TEXTO_NOTA_FECHADA", "DESC_AUTO_TEXTO_NEFEC"},
        };
        // Rows are placed at 44, 71, 98, 125, 152 and 179, which leaves room for the responsible
        // employee at 212.
        int top = 44;
        int i = 0;
        for (const Notificacao& n : notificacoes) {
            *n.caixa = CriaCaixa(this, TabSheetSolicitacao, QLatin1String(n.nomeCaixa), ds, QLatin1String(n.campo),
                                 QString::fromUtf8(n.titulo), 8, top + 2, 340);
            // Edit at 356 with width 60, button at 418 and text at 446 repeat the spacing of
            // CriaCampoBusca; that helper is not used because the row begins with a check box and
            // not a label.
            edits[i] = CriaDBEdit(this, TabSheetSolicitacao, QLatin1String(n.edit), ds, QLatin1String(n.idAutoTexto),
                                356, top, 60);
            botoes[i] = CriaBotaoBusca(this, TabSheetSolicitacao, QLatin1String(n.botao), 418, top);
            textos[i] = CriaTexto(this, TabSheetSolicitacao, QLatin1String(n.texto), ds, QLatin1String(n.descricao),
                                  446, top + 3, 290);
            top += 27;
            ++i;
        }
        // Position 1 is the rejected purchase request and position 4 the rejected purchase order.
        edtSCompraR = edits[1];
        btnSCompraR = botoes[1];
        txtSCompraR = textos[1];
        edtOCompraR = edits[4];
        btnOCompraR = botoes[4];
        txtOCompraR = textos[4];
        // Unmarked, a rejection's auto text is meaningless.
        Habilita({edtSCompraR, btnSCompraR, txtSCompraR, edtOCompraR, btnOCompraR, txtOCompraR}, false);
    }
    {
        // A distance of 348 from left edge 8 puts this edit at 356, under the column of the
        // automatic-text codes above.
        const CampoBusca funcionario = CriaCampoBusca(
            this, TabSheetSolicitacao, ds, QStringLiteral("Funcionário Responsável"),
            QStringLiteral("DBEUsuarioSolicitacaoAutomatica"), QStringLiteral("sbPesquisaUserName"),
            QStringLiteral("txtUsuarioSolicitacaoAutomatica"), QStringLiteral("USUARIO_SOLICITACAO_AUTOMATICA"),
            QStringLiteral("NOME_FUNCIONARIO_SOLIC_AUTOM"), 8, 212, 348, 60);
        DBEUsuarioSolicitacaoAutomatica = funcionario.edit;
        sbPesquisaUserName = funcionario.botao;
    }

    // Cotação
    {
        // These controls need no rule of their own, so the result of the helper is dropped.
        CriaCampoBusca(this, TabSheet6, ds, QStringLiteral("Auto Texto"), QStringLiteral("edtAutoTextoCotacao"),
                       QStringLiteral("btnAutoTextoCotacao"), QStringLiteral("txtAutoTextoCotacao"),
                       QStringLiteral("ID_AUTO_TEXTO_COTACAO"), QStringLiteral("DESC_AUTO_TEXTO_COTACAO"), 8, 8, 120);
        CriaLabel(this, TabSheet6, QStringLiteral("LbLinkCotacaoWeb"), QStringLiteral("Link Cotação Web"), 8, 39);
        CriaDBEdit(this, TabSheet6, QStringLiteral("edtLinkCotacaoWeb"), ds, QStringLiteral("LINK_COTACAO_WEB"), 128, 36, 560);
        CriaLabel(this, TabSheet6, QStringLiteral("LbTamanhoAnexo"), QStringLiteral("Tamanho Máx. Anexo (Mb)"), 8, 67);
        CriaDBEdit(this, TabSheet6, QStringLiteral("edtTamanhoAnexo"), ds, QStringLiteral("TAMANHO_MAXIMO_ANEXO"), 128, 64, 60);
    }
    dbgParticipantes = new ui::TDBGrid(this);
    dbgParticipantes->SetName(QStringLiteral("dbgParticipantes"));
    dbgParticipantes->SetParent(TbsParticipantes);
    dbgParticipantes->SetBounds(8, 8, 420, 170);
    dbgParticipantes->SetTabStop(false);
    // The source has AutoEdit off, so this grid shows bands but does not begin an edit when the
    // user types in it.
    dbgParticipantes->SetDataSource(dsParticipantes);
    // The menu is not declared in this class but inherited, so the base window must have created
    // it before this method runs.
    dbgParticipantes->SetPopupMenu(PopupMenu2);
    // The first entry fixes the tuple type and the others convert to it. The row id and the band
    // id are loaded by the query but deliberately have no column here.
    for (auto [campo, titulo, largura] : {std::tuple{"VALOR_INICIAL", "Valor Inicial", 120},
                                          {"VALOR_FINAL", "Valor Final", 120},
                                          {"QUANTIDADE_PARTICIPANTE", "Quantidade Participantes", 150}}) {
        CriaColuna(dbgParticipantes, QLatin1String(campo), QString::fromUtf8(titulo), largura)
            ->Title()->SetAlignment(ui::taCenter);
    }
    // Removes the inherited modify entry from view, in line with a grid in which bands are added
    // or removed.
    Modifica1->SetVisible(false);
    B_Adiciona = CriaBotaoBusca(this, TbsParticipantes, QStringLiteral("B_Adiciona"), 434, 8,
                                QStringLiteral("Inclui Itens Pedido"));
    B_Adiciona->SetCaption(QStringLiteral("+"));
    B_Exclui = CriaBotaoBusca(this, TbsParticipantes, QStringLiteral("B_Exclui"), 434, 34,
                              QStringLiteral("Exclui Itens Pedido"));
    B_Exclui->SetCaption(QStringLiteral("-"));
    // The switch is placed outside the group it governs, so that disabling the group as a whole
    // does not lock the switch as well.
    chbUtilizaProcessoWEB = CriaCaixa(this, TabSheet8, QStringLiteral("chbUtilizaProcessoWEB"), ds,
                                      QStringLiteral("UTILIZA_PROCESSO_WEB"), QStringLiteral("Utiliza Processo WEB"), 8, 8, 200);
    // Frames the link and the automatic text together, which allows both, with label and button,
    // to be handled through a single control.
    gbUtilizaProcessoWEB = CriaGrupo(this, TabSheet8, QStringLiteral("gbUtilizaProcessoWEB"), QString(), 8, 30, 700, 90);
    CriaLabel(this, gbUtilizaProcessoWEB, QStringLiteral("LbLinkProcessoWEB"), QStringLiteral("Link"), 10, 21);
    edtLinkProcessoWEB = CriaDBEdit(this, gbUtilizaProcessoWEB, QStringLiteral("edtLinkProcessoWEB"), ds,
                                  QStringLiteral("URL_PROCESSO_WEB"), 100, 18, 580);
    CriaCampoBusca(this, gbUtilizaProcessoWEB, ds, QStringLiteral("Auto Texto"), QStringLiteral("edtAutoTextoProcessoWEB"),
                   QStringLiteral("btnAutoTextoProcessoWEB"), QStringLiteral("txtAutoTextoProcessoWEB"),
                   QStringLiteral("ID_AUTO_TEXTO_PROCESSO_WEB"), QStringLiteral("DESC_AUTO_TEXTO_PROCESSO_WEB"), 10, 48, 90);

    // Ordem Compra
    CriaCampoBusca(this, TabSheet7, ds, QStringLiteral("Auto Texto"), QStringLiteral("edtAutoTextoOrdemCompra"),
                   QStringLiteral("btnAutoTextoOrdemCompra"), QStringLiteral("txtAutoTextoOrdemCompra"),
                   QStringLiteral("ID_AUTO_TEXTO_ORDEM_COMPRA"), QStringLiteral("DESC_AUTO_TEXTO_ORDEM_COMPRA"), 8, 8, 120);
    // Decides which tolerance applies to the payment term: "P" reads a percentage, "D" a number of
    // days. Each has its own column in the row.
    rdgPercentual = CriaOpcoes(this, TabSheet7, QStringLiteral("rdgPercentual"), ds,
                               QStringLiteral("TIPO_TOLERANCIA_PRAZO_PAGTO"),
                               QStringLiteral(" Tolerância Prazo Pagamento "),
                               {QStringLiteral("Percentual"), QStringLiteral("Dias")},
                               {QStringLiteral("P"), QStringLiteral("D")}, 8, 40, 220, 46, 2);
    // Shares position and width with the days edit that follows, to the right of the radio group.
    edtPercentualPrazo = CriaDBEdit(this, TabSheet7, QStringLiteral("edtPercentualPrazo"), ds,
                                  QStringLiteral("PERC_TOLERANCIA_PRAZO_PAGTO"), 240, 58, 60);
    edtDiasPrazo = CriaDBEdit(this, TabSheet7, QStringLiteral("edtDiasPrazo"), ds,
                            QStringLiteral("DIAS_TOLERANCIA_PRAZO_PAGTO"), 240, 58, 60);
    // Hidden from the start so that the two overlapping edits are not both on screen. A rule that
    // shows one has to hide the other.
    edtDiasPrazo->SetVisible(false);

    // Follow-Up
    chbUtilizaNotifyFollowUP = CriaCaixa(this, TabSheet9, QStringLiteral("chbUtilizaNotifyFollowUP"), ds,
                                         QStringLiteral("UTILIZA_NOTIFY_FOLLOW_UP"), QStringLiteral("Utiliza Notify"), 8, 8, 200);
    // Left 26 plus 102 gives 128, the same column as the hour field further down this page.
    CriaCampoBusca(this, TabSheet9, ds, QStringLiteral("Auto Texto"), QStringLiteral("edtAutoTextoFollowUP"),
                   QStringLiteral("btnAutoTextoOrdemFollowUP"), QStringLiteral("txtAutoTextoOrdemFollowUP"),
                   QStringLiteral("ID_AUTO_TEXTO_FOLLOW_UP"), QStringLiteral("DESC_AUTO_TEXTO_FOLLOW_UP"), 26, 30, 102);
    DBCheckBoxnotfc = CriaCaixa(this, TabSheet9, QStringLiteral("DBCheckBoxnotfc"), ds,
                                QStringLiteral("ENVIA_NOTIF_PRAZO_ENTREGA"),
                                QStringLiteral("Enviar Notificação Prazo Entrega"), 8, 66, 260);
    // Second automatic text of the page, with separate columns, for the delivery-date notice; it
    // does not replace the follow-up text above.
    CriaCampoBusca(this, TabSheet9, ds, QStringLiteral("Auto Texto"), QStringLiteral("DBEditautoenviarnot"),
                   QStringLiteral("SpeedButtonautotextoenvnot"), QStringLiteral("DBTextenvinotif"),
                   QStringLiteral("ID_AUTO_TEXTO_PRAZO_ENTREGA"), QStringLiteral("DESC_AUTO_TEXTO_NOTIF"), 26, 88, 102);
    CriaLabel(this, TabSheet9, QStringLiteral("LbHoraPrazo"), QStringLiteral("Hora Execução"), 26, 119);
    edtHoraPrazo = CriaDBEdit(this, TabSheet9, QStringLiteral("edtHoraPrazo"), ds,
                            QStringLiteral("HR_EXECUCAO_PRAZO_ENTREGA"), 128, 116, 50);
    // Same shape as the other hour fields, but this edit is bound straight to the HR_ column and
    // not to a DESC_ one, so the typed text with its colon goes to that field.
    edtHoraPrazo->SetEditMask(QStringLiteral("!90:00;1; "));

    // Adiantamento
    {
        // Fields for the advance on a purchase order: component names, then the code column and
        // the description column.
        struct Adto {
            const char* rotulo;
            const char* edit;
            const char* botao;
            const char* campo;
            const char* descricao;
        };
        int top = 8;
        // The four rows come out at 8, 36, 64 and 92. Their columns all end in ADTO_OC, which
        // separates them from the advance on a return, configured on another page with similar
        // captions.
        for (const Adto& a : {Adto{"Empresa Local", "DBEditEmpresaLocalAdto_OC", "b_empresalocalAdto_OC",
                                   "EMPRESA_LOCAL_ADTO_OC", "DESC_EMPRESA_LOCAL_ADTO_OC"},
                              {"Espécie Título", "DBEditEspecieTituloAdto_OC", "b_especietituloAdto_OC",
                               "CODIGO_ESPECIE_ADTO_OC", "DESC_ESPECIE_ADTO_OC"},
                              {"Conta Contábil", "DBEditContaContabilAdto_OC", "b_contacontabilAdto_OC",
                               "CONTA_ADTO_OC", "DESC_CONTA_CONTABIL_ADTO_OC"},
                              {"Objeto Custo", "DBEditObjetoCustoAdto_OC", "b_objetocustoAdto_OC",
                               "OBJETO_CUSTO_ADTO_OC", "DESC_OBJTO_CUSTO_ADTO_OC"}}) {
            // The description text is named after the edit, for example
            // "txtDBEditContaContabilAdto_OC"; no member keeps these controls.
            const QString edit = QLatin1String(a.edit);
            CriaCampoBusca(this, TabSheetAdiantamento, ds, QString::fromUtf8(a.rotulo), edit, QLatin1String(a.botao),
                           QStringLiteral("txt") + edit, QLatin1String(a.campo), QLatin1String(a.descricao), 8, top, 120);
            top += 28;
        }
    }

    // Monitoramento
    dbcMonitorarProcessoCompra = CriaCaixa(this, tsMonitoramento, QStringLiteral("dbcMonitorarProcessoCompra"), ds,
                                           QStringLiteral("MONITORAR_PROCESSA_COMPRA"),
                                           QStringLiteral("Monitorar Processo Compra"), 8, 8, 220);
    // Starts at 26 with a distance of 190, so the automatic text opens the column at 216 that the
    // hour limits below continue.
    CriaCampoBusca(this, tsMonitoramento, ds, QStringLiteral("Auto Texto"), QStringLiteral("DBEAutoTextoMonitorar"),
                   QStringLiteral("btnAutoTextoMonitorar"), QStringLiteral("DBTAutoTextoMonitorar"),
                   QStringLiteral("ID_AUTO_TEXTO_MONITORAR"), QStringLiteral("DESC_AUTO_TEXTO_MONITORAR"), 26, 32, 190);
    {
        // Addresses of the members to fill, in the same order as campos. The two arrays are paired
        // by index alone, so a change of order in one must be repeated in the other.
        ui::TDBEdit** horas[] = {&dbeQtdHrSolicitaUrgente, &dbeQtdHrSolicitaNormal, &dbeQtdHrProcessoCompra,
                                 &dbeQtdHrRequisicaoMaterial};
        // Component name, row column and caption for each limit.
        const std::tuple<const char*, const char*, const char*> campos[] = {
            {"dbeQtdHrSolicitaUrgente", "QTD_HORAS_SOLICITACAO_URGENTE", "Horas Solicitação Urgente"},
            {"dbeQtdHrSolicitaNormal", "QTD_HORAS_SOLICITACAO_NORMAL", "Horas Solicitação Normal"},
            {"dbeQtdHrProcessoCompra", "QTD_HORAS_PROCESSO_COMPRA", "Horas Processo Compra"},
            {"dbeQtdHrRequisicaoMaterial", "QTD_HORAS_REQUISICAO_MATERIAL", "Horas Requisição Material"}};
        int top = 60;
        // The count is written out, so a fifth limit needs an entry in both arrays and a new bound
        // here. The rows stand at 60, 87, 114 and 141, just above the resend option at 172.
        for (int i = 0; i < 4; ++i) {
            auto [nome, campo, rotulo] = campos[i];
            CriaLabel(this, tsMonitoramento, QStringLiteral("Lb") + QLatin1String(nome), QString::fromUtf8(rotulo), 26, top + 3);
            *horas[i] = CriaDBEdit(this, tsMonitoramento, QLatin1String(nome), ds, QLatin1String(campo), 216, top, 60);
            top += 27;
        }
    }
    // Indented below the monitoring switch because resending repeats that notice; the interval in
    // hours stands on the same line.
    dbcReenviarMonitorarProcessoCompra =
        CriaCaixa(this, tsMonitoramento, QStringLiteral("dbcReenviarMonitorarProcessoCompra"), ds,
                  QStringLiteral("REENVIAR_MONITORAR"), QStringLiteral("Reenviar Monitoramento"), 26, 172, 180);
    CriaLabel(this, tsMonitoramento, QStringLiteral("LbQtdHrReenvio"), QStringLiteral("a cada (horas)"), 216, 172);
    dbeQtdHrReenvio = CriaDBEdit(this, tsMonitoramento, QStringLiteral("dbeQtdHrReenvio"), ds,
                               QStringLiteral("QTD_HORAS_REENVIO_MONITORAR"), 310, 169, 60);
    CriaLabel(this, tsMonitoramento, QStringLiteral("LbMonitorarEmailDest"), QStringLiteral("E-mail Destinatário"), 26, 203);
    dbeMonitorarEmailDest = CriaDBEdit(this, tsMonitoramento, QStringLiteral("dbeMonitorarEmailDest"), ds,
                                     QStringLiteral("EMAIL_DESTINATARIO"), 216, 200, 400);
    CriaLabel(this, tsMonitoramento, QStringLiteral("LbMonitorarEmailDestCC"), QStringLiteral("E-mail Cópia (CC)"), 26, 230);
    // Copies go to a separate column, so the main recipient and the copy can be changed
    // independently.
    dbeMonitorarEmailDestCC = CriaDBEdit(this, tsMonitoramento, QStringLiteral("dbeMonitorarEmailDestCC"), ds,
                                       QStringLiteral("EMAIL_DESTINATARIO_CC"), 216, 227, 400);

    // Usuários
    DBCheckBox6 = CriaCaixa(this, tsUsuarios, QStringLiteral("DBCheckBox6"), ds, QStringLiteral("PERMITE_BAIXAR_DIVERGENCIA_NE"),
                            QStringLiteral("Permissão para Baixar Divergência Nota Entrada Suprimentos"), 8, 8, 420);
    cxGrid1 = new ui::TcxGrid(this);
    cxGrid1->SetName(QStringLiteral("cxGrid1"));
    cxGrid1->SetParent(tsUsuarios);
    cxGrid1->SetBounds(8, 32, 300, 200);
    cxGrid1DBTableView1 = new ui::TcxGridDBTableView(this);
    cxGrid1DBTableView1->SetName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1->AddLevel()->SetGridView(cxGrid1DBTableView1);
    // The users come from the company's own list, not from the row, so they change with the
    // company and not with the permission switch above.
    cxGrid1DBTableView1->DataController()->SetDataSource(dsCompras_Usuarios);
    // The view is read-only; users enter and leave the list through the two buttons or the menu.
    cxGrid1DBTableView1->SetEditing(false);
    CriaColunaVisao(cxGrid1DBTableView1, QStringLiteral("cxGrid1DBTableView1USUARIO"), QStringLiteral("USUARIO"),
                    QStringLiteral("Usuário"), 260);
    b_adiciona_usuario = CriaBotaoBusca(this, tsUsuarios, QStringLiteral("b_adiciona_usuario"), 314, 32,
                                        QStringLiteral("Inclui Usuário"));
    b_adiciona_usuario->SetCaption(QStringLiteral("+"));
    b_exclui_usuario = CriaBotaoBusca(this, tsUsuarios, QStringLiteral("b_exclui_usuario"), 314, 58,
                                      QStringLiteral("Exclui Usuário"));
    b_exclui_usuario->SetCaption(QStringLiteral("-"));
    PopupMenu3 = new ui::TPopupMenu(this);
    PopupMenu3->SetName(QStringLiteral("PopupMenu3"));
    // The shortcuts Ins and Ctrl+Del give the menu the same two actions as the buttons beside the
    // grid.
    MenuItem1 = CriaItemMenu(this, PopupMenu3, QStringLiteral("MenuItem1"), QStringLiteral("&Adiciona"), QStringLiteral("Ins"));
    MenuItem2 = CriaItemMenu(this, PopupMenu3, QStringLiteral("MenuItem2"), QStringLiteral("&Modifica"));
    // Keeps the three-entry layout of the grid menus but takes this one out of use, since the list
    // has nothing to modify besides the user name itself.
    MenuItem2->SetVisible(false);
    MenuItem2->SetEnabled(false);
    MenuItem3 = CriaItemMenu(this, PopupMenu3, QStringLiteral("MenuItem3"), QStringLiteral("&Exclui"),
                             QStringLiteral("Ctrl+Del"));
    // The menu is attached once all its entries exist, and to the grid as a whole, not to the view
    // inside it.
    cxGrid1->SetPopupMenu(PopupMenu3);
}

// Builds the return page in two parts: a fixed panel with the general data and the option
// switches, and below it one inner page of details for each of three options.
void TF_Parametros_Materiais_Detalhe::CriaAbaDevolucao(db::TDataSource* ds)
{
    PageControl7 = CriaPaginas(this, tabDevolucao, QStringLiteral("PageControl7"));
    tbsGerarTituloReceber = CriaAba(this, PageControl7, QStringLiteral("tbsGerarTituloReceber"),
                                       QStringLiteral("Gerar Título a Receber"));
    tbsGerarAdiantamento = CriaAba(this, PageControl7, QStringLiteral("tbsGerarAdiantamento"),
                                      QStringLiteral("Gerar Adiantamento"));
    tbsGerarOcorrencia = CriaAba(this, PageControl7, QStringLiteral("tbsGerarOcorrencia"),
                                    QStringLiteral("Gerar Ocorrência"));

    auto* pnlDevolucao = new ui::TPanel(this);
    pnlDevolucao->SetName(QStringLiteral("pnlDevolucao"));
    // The panel's parent is the main page, next to PageControl7, so its switches stay visible
    // whichever detail page is open.
    pnlDevolucao->SetParent(tabDevolucao);
    pnlDevolucao->SetCaption(QString());
    pnlDevolucao->SetBevelOuter(ui::bvNone);
    pnlDevolucao->SetAlign(ui::alTop);
    // Holds both frames exactly: the first goes from 2 to 148, the second from 150 to 260.
    pnlDevolucao->SetHeight(262);

    // One code field of this page. All component names are spelled out because several pages
    // repeat captions such as "Agente" and "Tipo Baixa", and the names must still differ.
    struct Campo {
        const char* rotulo;
        const char* edit;
        const char* botao;
        const char* texto;
        const char* campo;
        const char* descricao;
    };
    // Places a column of code fields on any parent. It takes the row's source from the enclosing
    // method, and top is a copy, so each call begins at its own height and leaves nothing behind.
    const auto campos = [&](ui::TWinControl* parent, std::initializer_list<Campo> lista, int left, int top,
                            int larguraRotulo) {
        for (const Campo& c : lista) {
            CriaCampoBusca(this, parent, ds, QString::fromUtf8(c.rotulo), QLatin1String(c.edit), QLatin1String(c.botao),
                           QLatin1String(c.texto), QLatin1String(c.campo), QLatin1String(c.descricao), left, top,
                           larguraRotulo);
            // Five rows from 16 end with one at 120, which the first frame, 146 high, can still
            // hold; a sixth at 146 would not fit.
            top += 26;
        }
    };

    // Defaults for the note created when goods received physically are sent back. The columns end
    // in _DEV, unlike the _TIT and _ADTO ones used on the pages below.
    ui::TGroupBox* fisica = CriaGrupo(this, pnlDevolucao, QStringLiteral("gbDevolucaoRecepcaoFisica"),
                                      QStringLiteral(" Devolução de Nota de Entrada com Recepção Física "), 4, 2, 1100, 146);
    campos(fisica,
           {{"Categoria Saída", "edtCategoriaSaida", "btnCategoriaSaida", "txtCategoriaSaida", "SEQUENCIAL_CATEGORIA_DEV",
             "DESCRICAO_CATEGORIA_DEV"},
            {"Agente", "edtAgente", "btnAgente", "txtAgente", "CODIGO_REPRESENTANTE_DEV", "RAZAO_SOCIAL_AGENTE"},
            {"Tabela Preço", "edtTabelaPreco", "btnTabelaPreco", "txtTabelaPreco", "NUMERO_TABELA_DEV", "DESC_TABELA_DEV"},
            {"Condição Pagamento", "edtCondicaoPagamento", "btnCondicaoPagamento", "txtCondicaoPagamento",
             "CODIGO_CONDICAO_PAGTO_DEV", "DESC_CONDICAO_PAGTO_DEV"},
            {"Espécie Cobrança", "edtEspecieCobranca", "btnEspecieCobranca", "txtEspecieCobranca",
             "ID_ESPECIE_COBRANCA_DEV", "DESC_ESPECIE_COBRANCA_DEV"}},
           10, 16, 130);

    ui::TGroupBox* financeiro =
        CriaGrupo(this, pnlDevolucao, QStringLiteral("gbFinanceiro"), QStringLiteral(" Financeiro "), 4, 150, 1100, 110);
    // First of the switches that choose the financial treatment of a return. Together with the
    // permission to alter it, they share one line of the frame, at height 18.
    ckUtilizaAbatimentotTitulo = CriaCaixa(this, financeiro, QStringLiteral("ckUtilizaAbatimentotTitulo"), ds,
                                           QStringLiteral("ABATIMENTO_TITULO_DEVOLUCAO"),
                                           QStringLiteral("Utiliza Abatimento de Título"), 10, 18, 190);
    chkGerarTituloReceber = CriaCaixa(this, financeiro, QStringLiteral("chkGerarTituloReceber"), ds,
                                      QStringLiteral("GERAR_TITULO_RECEBER"), QStringLiteral("Gerar Título Receber"),
                                      210, 18, 160);
    ckbGerarAdiantamentoDevolucao = CriaCaixa(this, financeiro, QStringLiteral("ckbGerarAdiantamentoDevolucao"), ds,
                                              QStringLiteral("GERA_ADIANTAMENTO_DEVOLUCAO"),
                                              QStringLiteral("Gerar Adiantamento"), 380, 18, 150);
    ckbGeraOcorrencia = CriaCaixa(this, financeiro, QStringLiteral("ckbGeraOcorrencia"), ds,
                                  QStringLiteral("GERAR_OCORRENCIA"), QStringLiteral("Gerar Ocorrência"), 540, 18, 150);
    ckbPermiteAlterarDevFinanceira =
        CriaCaixa(this, financeiro, QStringLiteral("ckbPermiteAlterarDevFinanceira"), ds,
                  QStringLiteral("PERMITE_ALTERAR_DEV_FINANCEIRA"),
                  QStringLiteral("Permite alterar Devolução Financeira"), 700, 18, 260);
    // A single-entry list, so that this field gets the same spacing as the groups of fields.
    campos(financeiro, {{"Tipo Baixa", "edtTipoBaixa", "btnTipoBaixa", "txtTipoBaixa", "CODIGO_BAIXA_DEVOLUCAO", "TIPO_BAIXA"}},
           10, 42, 130);
    // Creates one default box with its label. box is a reference to the member pointer, which is
    // how the new control reaches the form's field; a plain pointer parameter would change only a
    // local copy.
    const auto criaDefault = [&](ui::TDBLookupComboBox*& box, const QString& nome, const QString& rotulo,
                                 const QString& coluna, db::TDataSource* lista, int left) {
        // The label's left edge fixes the box 140 further on, so the calls with 10 and 400 give
        // boxes at 150 and 540.
        CriaLabel(this, financeiro, QStringLiteral("Lb") + nome, rotulo, left, 79);
        box = CriaLookupCombo(this, financeiro, nome, left + 140, 76, 220, ds, coluna, lista, QStringLiteral("CODIGO"),
                              QStringLiteral("DESCRICAO"));
    };
    // Same list contents as the raw-material box, but a separate column and a separate data set.
    criaDefault(cmbDevolucaoFinanceiraDefault, QStringLiteral("cmbDevolucaoFinanceiraDefault"),
                QStringLiteral("Default Suprimento"), QStringLiteral("DEVOLUCAO_FINANCEIRA_DEFAULT"),
                DS_DevolucaoFinanceiraDefault, 10);
    criaDefault(cmbDevolucaoFinanceiraDefaultMP, QStringLiteral("cmbDevolucaoFinanceiraDefaultMP"),
                QStringLiteral("Default Matéria-Prima"), QStringLiteral("DEVOLUCAO_MT_PRIMA_DEFAULT"),
                DS_DevolucaoFinanceiraDefaultMP, 400);

    // Details of the receivable created by a return. Six rows from 8 reach 138; the days to
    // maturity and the bank-slip choice go in a second column from 600 on.
    campos(tbsGerarTituloReceber,
           {{"Empresa local", "edtEmpresaLocal", "btnEmpresaLocal", "txtEmpresaLocal", "CODIGO_EMPRESA_LOCAL_TIT",
             "EMPRESA_LOCAL_TIT"},
            {"Moeda", "edtMoeda", "btnMoeda", "txtMoeda", "CODIGO_INDICE_TIT", "DESC_MOEDA_TIT"},
            {"Conta Contabil", "edtContaContabil", "btnContaContabil", "txtContaContabil", "CONTA_CONTABIL_TIT",
             "DESC_CONTA_CONTABIL_TIT"},
            {"Espécie Cobrança", "edtEspecieCobrancaTit", "btnEspecieCobrancaTit", "txtEspecieCobrancaTit",
             "ID_ESPECIE_COBRANCA_TIT", "DESC_ESPECIE_COBRANCA_TIT"},
            {"Espécie Título", "edtEspecieTitulo", "btnEspecieTitulo", "txtEspecieTitulo", "CODIGO_ESPECIE_TITULO_TIT",
             "DESC_ESPECIE_TITULO_TIT"},
            {"Agente", "edtAgenteTitulo", "btnAgenteTit", "txtAgenteTitulo", "CODIGO_REPRESENTANTE_TIT",
             "DESC_REPRESENTANTE_TIT"}},
           10, 8, 130);
    CriaLabel(this, tbsGerarTituloReceber, QStringLiteral("LbDiasVencimento"), QStringLiteral("Dias para Vencimento"), 600, 11);
    CriaDBEdit(this, tbsGerarTituloReceber, QStringLiteral("edtDiasVencimento"), ds, QStringLiteral("DIAS_VENCIMENTO"),
               740, 8, 70);
    // A yes/no column shown as two radio buttons. It stores the same "1" and "0" as the check
    // boxes, with "1" paired with the first caption.
    rgPermiteGerarBoleto = CriaOpcoes(this, tbsGerarTituloReceber, QStringLiteral("rgPermiteGerarBoleto"), ds,
                                      QStringLiteral("DEVOLUCAO_ENTRADA_BOLETO"), QStringLiteral(" Permite Gerar Boleto "),
                                      {QStringLiteral("Sim"), QStringLiteral("Não")},
                                      {QStringLiteral("1"), QStringLiteral("0")}, 600, 36, 210, 40, 2);

    // Details of the advance created by a return. The account and the cost object are neighbours
    // on purpose: which cost object is accepted depends on the account.
    campos(tbsGerarAdiantamento,
           {{"Empresa Local", "edtEmpresaLocalAdto", "btnEmpresaLocalAdto", "txtEmpresaLocalAdto",
             "CODIGO_EMPRESA_LOCAL_ADTO", "DESC_EMPRESA_LOCAL_ADTO"},
            {"Espécie Título", "edtEspecieTituloAdto", "btnEspecieTituloAdto", "txtEspecieTituloAdto",
             "CODIGO_ESPECIE_ADTO", "DESC_ESPECIE_ADTO"},
            {"Tipo Baixa", "edtTipoBaixaAdto", "btnTipoBaixaAdto", "txtTipoBaixaAdto", "CODIGO_TIPO_BAIXA_ADTO",
             "DESC_TIPO_BAIXA_ADTO"},
            {"Conta Contábil", "edtContaContabilAdto", "btnContaContabilAdto", "txtContaContabilAdto",
             "CONTA_CONTABIL_ADTO", "DESC_CONTA_CONTABIL_ADTO"},
            {"Objeto Custo", "edtObjetoCustoAdto", "btnObjetoCustoAdto", "txtObjetoCustoAdto",
             "CODIGO_OBJETO_CUSTO_ADTO", "DESC_OBJTO_CUSTO_ADTO"}},
           10, 8, 130);

    // Only the occurrence code is needed for the third option, so the page has a single field.
    campos(tbsGerarOcorrencia,
           {{"Ocorrência", "edtOcorrencia", "btnOcorrencia", "txtOcorrencia", "ID_OCORRENCIA_DEVOLUCAO",
             "DESCRICAO_OCORRENCIA_DEVOLUCAO"}},
           10, 8, 130);
}

// Fills the page on the rate-difference tax: whether a payable is created, for which supplier and
// account, and how its due date is formed. All of it is stored in the row.
void TF_Parametros_Materiais_Detalhe::CriaAbaDifal(db::TDataSource* ds)
{
    Ckb_GerarTituloPagarDifal = CriaCaixa(this, TbS_DIFAL, QStringLiteral("Ckb_GerarTituloPagarDifal"), ds,
                                          QStringLiteral("GERAR_TITULO_PAGAR_DIFAL"),
                                          QStringLiteral("Gerar Titulo a Pagar para o Diferencial de Alíquota"), 8, 8, 340);
    // Does not go into a member, as no other control depends on it.
    CriaCaixa(this, TbS_DIFAL, QStringLiteral("Ckb_MarcarAutoNotaEntradaDifal"), ds,
              QStringLiteral("MARCAR_AUTO_NOTA_ENTRADA_DIFAL"),
              QStringLiteral("Marcar DIFAL automaticamente na Nota Entrada"), 360, 8, 320);
    {
        // For these fields the description is kept as well as edit and button, so that a rule can
        // switch all three together.
        const CampoBusca fornecedor = CriaCampoBusca(
            this, TbS_DIFAL, ds, QStringLiteral("Fornecedor"), QStringLiteral("Edt_CodigoFornecedorDifal"),
            QStringLiteral("SpB_FornecedorDifal"), QStringLiteral("Txt_RazaoSocialFornecedorDifal"),
            QStringLiteral("CODIGO_FORNECEDOR_DIFAL"), QStringLiteral("RAZAO_SOCIAL_FORNECEDOR_DIFAL"), 26, 34, 110);
        Edt_CodigoFornecedorDifal = fornecedor.edit;
        SpB_FornecedorDifal = fornecedor.botao;
        Txt_RazaoSocialFornecedorDifal = fornecedor.texto;
        const CampoBusca conta = CriaCampoBusca(
            this, TbS_DIFAL, ds, QStringLiteral("Conta Contábil"), QStringLiteral("Edt_ContaContabilDifal"),
            QStringLiteral("SpB_ContaContabilDifal"), QStringLiteral("Txt_DescContaContabilDifal"),
            QStringLiteral("CODIGO_CONTA_CONTABIL_DIFAL"), QStringLiteral("DESC_CONTA_CONTABIL_DIFAL"), 26, 62, 110);
        Edt_ContaContabilDifal = conta.edit;
        SpB_ContaContabilDifal = conta.botao;
        Txt_DescContaContabilDifal = conta.texto;
    }
    // "N" takes the tax type from the entry note, "P" from these parameters. The cost-object field
    // stands directly to its right.
    RdG_BuscaTipoImpostoDifal = CriaOpcoes(this, TbS_DIFAL, QStringLiteral("RdG_BuscaTipoImpostoDifal"), ds,
                                           QStringLiteral("BUSCA_TIPO_IMPOSTO_DIFAL"),
                                           QStringLiteral(" Busca Tipo Imposto "),
                                           {QStringLiteral("Nota Entrada"), QStringLiteral("Parametrizado")},
                                           {QStringLiteral("N"), QStringLiteral("P")}, 26, 92, 250, 44, 2);
    // Built from single controls because it has no label, but spaced as CriaCampoBusca would: 290
    // + 70 + 2 puts the button at 362 and 290 + 70 + 30 the text at 390.
    Edt_CodigoObjetoCustoDifal = CriaDBEdit(this, TbS_DIFAL, QStringLiteral("Edt_CodigoObjetoCustoDifal"), ds,
                                          QStringLiteral("CODIGO_OBJETO_CUSTO_DIFAL"), 290, 110, 70);
    SpB_ObjetoCustoDifal = CriaBotaoBusca(this, TbS_DIFAL, QStringLiteral("SpB_ObjetoCustoDifal"), 362, 110);
    Txt_DescricaoObjetoCustoDifal = CriaTexto(this, TbS_DIFAL, QStringLiteral("Txt_DescricaoObjetoCustoDifal"), ds,
                                              QStringLiteral("DESCRICAO_OBJETO_CUSTO_DIFAL"), 390, 113, 300);
    CriaLabel(this, TbS_DIFAL, QStringLiteral("LbPrefixoDocumentoDifal"), QStringLiteral("Prefixo Documento"), 26, 149);
    Edt_PrefixoDocumentoDifal = CriaDBEdit(this, TbS_DIFAL, QStringLiteral("Edt_PrefixoDocumentoDifal"), ds,
                                         QStringLiteral("PREFIXO_DOCUMENTO_DIFAL"), 136, 146, 140);
    CriaLabel(this, TbS_DIFAL, QStringLiteral("LbDiaVencimentoDifal"), QStringLiteral("Dia Vencimento"), 26, 177);
    // A day of the month, to be read together with the options below: what event the term counts
    // from, whether it falls in the next month, and whether it is brought forward.
    SpEdt_DiaVencimentoDifal = CriaDBEdit(this, TbS_DIFAL, QStringLiteral("SpEdt_DiaVencimentoDifal"), ds,
                                        QStringLiteral("DIA_VENCIMENTO_DIFAL"), 136, 174, 50);
    // Selects the event the due date starts from: "C" for the accrual period, "P" for the payment
    // date.
    RdG_FatorGeradorVencimento = CriaOpcoes(this, TbS_DIFAL, QStringLiteral("RdG_FatorGeradorVencimento"), ds,
                                            QStringLiteral("FATO_GERADOR_VENCIMENTO_DIFAL"),
                                            QStringLiteral(" Fato Gerador Vencimento "),
                                            {QStringLiteral("Competência"), QStringLiteral("Data Pagamento")},
                                            {QStringLiteral("C"), QStringLiteral("P")}, 26, 204, 250, 44, 2);
    CkB_VencimentoProximoMesDifal = CriaCaixa(this, TbS_DIFAL, QStringLiteral("CkB_VencimentoProximoMesDifal"), ds,
                                              QStringLiteral("VENCIMENTO_PROXIMO_MES_DIFAL"),
                                              QStringLiteral("Vencimento no Próximo Mês"), 26, 258, 200);
    CkB_AntecipaVencimentoDifal = CriaCaixa(this, TbS_DIFAL, QStringLiteral("CkB_AntecipaVencimentoDifal"), ds,
                                            QStringLiteral("ANTECIPA_VENCIMENTO_DIFAL"),
                                            QStringLiteral("Antecipa Vencimento"), 26, 280, 200);
}

// Fills the reimbursement page: one choice on top and, below it, the codes needed to generate the
// title.
void TF_Parametros_Materiais_Detalhe::CriaAbaRessarcimento(db::TDataSource* ds)
{
    // Three states, so a check box would not do: "N" generates nothing, "P" asks the user, "G"
    // generates without asking. Three columns keep them on one line.
    RdG_RessarcimentoAutomatico = CriaOpcoes(this, TabS_Ressarcimento, QStringLiteral("RdG_RessarcimentoAutomatico"), ds,
                                             QStringLiteral("RESSARCIMENTO_AUTOMATICO"),
                                             QStringLiteral(" Ressarcimento Automático "),
                                             {QStringLiteral("Não Gerar"), QStringLiteral("Perguntar"),
                                              QStringLiteral("Gerar Automaticamente")},
                                             {QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("G")}, 8, 4, 520, 44, 3);
    {
        // edit and botao are addresses of form members, so the loop can both create the controls
        // and hand them to the members that the search and enabling rules use.
        struct Ressarc {
            ui::TDBEdit** edit;
            ui::TSpeedButton** botao;
            const char* rotulo;
            const char* nomeEdit;
            const char* nomeBotao;
            const char* campo;
            const char* descricao;
        };
        int top = 56;
        // Naming the type on the first entry lets the remaining ones be plain braces. Position has
        // no meaning beyond the order on screen, because each entry carries the members it fills.
        for (const Ressarc& r :
             {Ressarc{&Edt_CodigoEmpresaLocal, &Sp_EmpresaLocal, "Empresa Local", "Edt_CodigoEmpresaLocal",
                      "Sp_EmpresaLocal", "CODIGO_EMPRESA_LOCAL", "DESCRICAO_EMPRESA_LOCAL"},
              {&Edt_SequencialEspecieTitulo, &Spb_EspecieTitulo, "Espécie", "Edt_SequencialEspecieTitulo",
               "Spb_EspecieTitulo", "CODIGO_ESPECIE_RESSARCIMENTO", "DESCRICAO_ESPECIE_RESSARC"},
              {&Edt_CodigoContaContabil, &Spb_ContaContabil, "Conta Contábil", "Edt_CodigoContaContabil",
               "Spb_ContaContabil", "CONTA_CONTABIL", "DESCRICAO_CONTA_CONTABIL"},
              {&Edt_IdEspecieCobranca, &Spb_EspecieCobranca, "Espécie Cobrança", "Edt_IdEspecieCobranca",
               "Spb_EspecieCobranca", "ID_ESPECIE_COBRANCA", "DESCRICAO_ESPECIE_COBRANCA"},
              {&Edt_Moeda, &Spb_Moeda, "Moeda", "Edt_Moeda", "Spb_Moeda", "CODIGO_INDICE", "DESCRICAO_MOEDA"},
              {&Edt_CodigoBanco, &Spb_Banco, "Banco", "Edt_CodigoBanco", "Spb_Banco", "CODIGO_BANCO", "DESCRICAO_BANCO"},
              {&Edt_SequencialContaCorrente, &Spb_ContaCorrente, "Conta Corrente", "Edt_SequencialContaCorrente",
               "Spb_ContaCorrente", "NUMERO_CONTA_CORRENTE", "DESCRICAO_CONTA_CORRENTE"}}) {
            const QString edit = QLatin1String(r.nomeEdit);
            // Passes a width of 90 instead of the default 70, which moves the button to 220 and
            // the description to 248, while the edit still starts at 128.
            const CampoBusca c = CriaCampoBusca(this, TabS_Ressarcimento, ds, QString::fromUtf8(r.rotulo), edit,
                                                QLatin1String(r.nomeBotao), QStringLiteral("Txt") + edit,
                                                QLatin1String(r.campo), QLatin1String(r.descricao), 8, top, 120, 90);
            *r.edit = c.edit;
            *r.botao = c.botao;
            top += 28;
        }
        // After seven rows of 28 from 56, top is 252, so the document prefix follows directly and
        // moves down if the table grows.
        CriaLabel(this, TabS_Ressarcimento, QStringLiteral("LbPrefixoDocumento"), QStringLiteral("Prefixo Documento"), 8, top + 3);
        Edt_PrefixoDocumento = CriaDBEdit(this, TabS_Ressarcimento, QStringLiteral("Edt_PrefixoDocumento"), ds,
                                        QStringLiteral("PREFIXO_DOCUMENTO"), 128, top, 160);
        // Continues the same row step by hand for the last line, which holds the due day and the
        // next-month option together.
        top += 28;
        CriaLabel(this, TabS_Ressarcimento, QStringLiteral("LbDiaVencimento"), QStringLiteral("Dia Vencimento"), 8, top + 3);
        SpE_DiaVencimento = CriaDBEdit(this, TabS_Ressarcimento, QStringLiteral("SpE_DiaVencimento"), ds,
                                     QStringLiteral("DIAS_VENCIMENTO"), 128, top, 50);
        // Belongs to the day at its left. The extra 2 pixels centre the 17-pixel box against the
        // taller edit.
        Ckb_VencimentoProximoMes = CriaCaixa(this, TabS_Ressarcimento, QStringLiteral("Ckb_VencimentoProximoMes"), ds,
                                             QStringLiteral("VENCIMENTO_PROXIMO_MES"),
                                             QStringLiteral("Vencimento Próximo Mês"), 200, top + 2, 200);
    }
}
