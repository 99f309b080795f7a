-- The cargo insurance of the demo trip's CT-e, taken out by the carrier with an insurer that
-- endorses through its web service (the host plays it locally; its user and ATM code are demo
-- values, the password a made-up one): 961 and 962, once sent from the Viagem tab of norix-host
-- --loads 9601, are endorsed there with "Averbar Seguro". The trip order is insured with the same
-- insurer.
INSERT INTO NORIX_FIS.SEGURADORA (ID_SEGURADORA, NOME, CNPJ, UTILIZA_WEB_SERVICE, CODIGO_ATM, USUARIO_WEB_SERVICE,
  SENHA_WEB_SERVICE, BO_ENVIAR_AVERBACAO_PENDENTE, NUMERO_DIA_ENVIO)
  VALUES (1, 'Seguradora Demonstração S.A.', '33444555000166', 1, '96010', 'norix.demo', 'demo-averbacao', 1, 30);
INSERT INTO NORIX_FIS.CTE_SEGURO (ID_CTE_SEGURO, ID_CTE, RESPONSAVEL_SEGURO, NOME_SEGURADORA, NUMERO_APOLICE,
  VALOR_CARGA_AVERBACAO, ID_SEGURADORA)
  SELECT ID_CTE * 10 + 1, ID_CTE, 4, 'Seguradora Demonstração S.A.', '1096-0001', VALOR_TOTAL_CARGA, 1
    FROM NORIX_FIS.CTE WHERE ID_CTE IN (961, 962);
INSERT INTO NORIX_FIS.CTE_VIAGEM_PEDIDO_SEGURO (ID_CTE_VIAGEM_PEDIDO_SEGURO, ID_CTE_VIAGEM_PEDIDO, ID_SEGURADORA,
  NUMERO_APOLICE) VALUES (9611, 961, 1, '1096-0001');
