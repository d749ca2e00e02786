{"name": "UI/Foo", "queue": 3000, "lod": 100, "passes": 2,
 "properties": [{"name": "_Color", "type": "Color", "default": [1, 1, 1, 1]},
                {"name": "_MainTex", "type": "Texture", "default": "white"},
                {"name": "_Cutoff", "type": "Range", "default": 0.5},
                {"name": "_Stencil", "type": "Int", "default": 3}]}
