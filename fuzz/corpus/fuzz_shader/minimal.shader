{"name": "Min"}
