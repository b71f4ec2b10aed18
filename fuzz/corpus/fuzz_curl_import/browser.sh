curl 'https://api.example.test/v1/items?page=2&q=a%20b' \
  -H 'accept: application/json' \
  -H 'authorization: Bearer abc.DEF' \
  -H 'cookie: sid=1; theme=dark' \
  --data-raw '{"name":"Ada"}' \
  --compressed