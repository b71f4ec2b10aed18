curl "https://api.example.test/v1/items" ^
  -H "Content-Type: application/json" ^
  -d "{^\"a^\":1}" ^
  -u alice:p@ss